/* The floor of start-up: a bare Xlib window with one line of text, timed to its first frame like startup_bench. */
/*
 * bare_x11
 *
 * Opens the display of $DISPLAY, creates and maps a 300x100 window, waits for
 * its first Expose, draws one line with XDrawString in the server's default
 * font, waits for the server to carry it out (XSync) and prints
 * main_to_frame_ms, cpu_to_frame_ms and peak_rss_kb as startup_bench does.
 */
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

static double Seconds(clockid_t clock) {
  struct timespec now;
  clock_gettime(clock, &now);
  return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
  const double main_entry = Seconds(CLOCK_MONOTONIC);
  if (argc != 1) {
    fprintf(stderr, "usage: %s\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "bare_x11: cannot open the display\n");
    return 2;
  }
  const int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 300, 100, 0,
                                      BlackPixel(display, screen), WhitePixel(display, screen));
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  GC gc = XCreateGC(display, window, 0, NULL);
  XSetForeground(display, gc, BlackPixel(display, screen));
  static const char kText[] = "Variable Number 1";
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose && event.xexpose.count == 0) break;
  }
  XDrawString(display, window, gc, 20, 50, kText, (int)sizeof kText - 1);
  XSync(display, False);
  const double frame_monotonic = Seconds(CLOCK_MONOTONIC);
  struct rusage at_frame;
  getrusage(RUSAGE_SELF, &at_frame);
  XFreeGC(display, gc);
  XCloseDisplay(display);

  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  printf("main_to_frame_ms %.3f\n", (frame_monotonic - main_entry) * 1e3);
  printf("cpu_to_frame_ms %.3f\n", ((double)at_frame.ru_utime.tv_sec + (double)at_frame.ru_stime.tv_sec) * 1e3 +
                                      ((double)at_frame.ru_utime.tv_usec + (double)at_frame.ru_stime.tv_usec) * 1e-3);
  printf("peak_rss_kb %ld\n", usage.ru_maxrss);
  return 0;
}
