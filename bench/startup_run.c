/* Whole-process start-up: runs two programs in turn, each started directly, and prints medians and paired ratios. */
/*
 * startup_run RUNS OURS BARE
 *
 * Each run starts the program with posix_spawn (no shell, no time tool in
 * between) and waits for it with wait4: the wall time is taken from just
 * before the spawn to the moment wait4 returns (the program ends right after
 * the X server has carried out its first frame), the processor time (user and
 * system) and the peak resident set size from wait4's resource usage. OURS
 * and BARE run in pairs, which of them goes first alternating, so that both
 * see the same load; one pair first is a warm-up and not counted. Prints the
 * medians and ranges of each figure and the medians of the per-pair ratios
 * ours / bare of wall and processor time; a program that fails ends the run
 * with exit status 1 and its output shown.
 */
#define _GNU_SOURCE
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

enum { kMaxRuns = 10000 };

struct Run {
  double wall_ms;
  double cpu_ms;
  long peak_kb;
};

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec * 1e3 + (double)now.tv_nsec * 1e-6;
}

static double Ms(struct timeval t) { return (double)t.tv_sec * 1e3 + (double)t.tv_usec * 1e-3; }

/* Runs PROGRAM once, its standard output thrown away; 0 when it ended with status 0. */
static int Measure(const char* program, struct Run* run) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 01 /* O_WRONLY */, 0);
  char* argv[] = {(char*)program, NULL};
  const double start = Now();
  pid_t pid;
  const int spawned = posix_spawn(&pid, program, &actions, NULL, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    fprintf(stderr, "startup_run: cannot start %s: %s\n", program, strerror(spawned));
    return -1;
  }
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) {
    perror("startup_run: wait4");
    return -1;
  }
  run->wall_ms = Now() - start;
  run->cpu_ms = Ms(usage.ru_utime) + Ms(usage.ru_stime);
  run->peak_kb = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "startup_run: %s failed (status %d)\n", program, status);
    return -1;
  }
  return 0;
}

static int Compare(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

/* The median of N values (sorted in place), and their range. */
static double Median(double* values, int n, double* lo, double* hi) {
  qsort(values, (size_t)n, sizeof *values, Compare);
  *lo = values[0];
  *hi = values[n - 1];
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

static void Print(const char* name, double* values, int n, const char* unit) {
  double lo, hi;
  const double median = Median(values, n, &lo, &hi);
  printf("    %-22s median %8.3f %s   (range %.3f .. %.3f)\n", name, median, unit, lo, hi);
}

int main(int argc, char** argv) {
  const int runs = argc == 4 ? atoi(argv[1]) : 0;
  if (runs < 1 || runs > kMaxRuns) {
    fprintf(stderr, "usage: startup_run RUNS OURS BARE   (RUNS from 1 to %d)\n", kMaxRuns);
    return 2;
  }
  const char* programs[2] = {argv[2], argv[3]};
  double* figures = calloc((size_t)runs * 8, sizeof *figures);
  if (figures == NULL) return 2;
  double *wall[2] = {figures, figures + runs}, *cpu[2] = {figures + 2 * runs, figures + 3 * runs};
  double *peak[2] = {figures + 4 * runs, figures + 5 * runs};
  double *wall_ratio = figures + 6 * runs, *cpu_ratio = figures + 7 * runs;
  for (int pair = 0; pair <= runs; ++pair) {
    struct Run run[2];
    const int first = pair % 2;
    for (int k = 0; k < 2; ++k) {
      const int which = k ? !first : first;
      if (Measure(programs[which], &run[which]) != 0) {
        free(figures);
        return 1;
      }
    }
    if (pair == 0) continue; /* the warm-up */
    const int i = pair - 1;
    for (int p = 0; p < 2; ++p) {
      wall[p][i] = run[p].wall_ms;
      cpu[p][i] = run[p].cpu_ms;
      peak[p][i] = (double)run[p].peak_kb / 1024;
    }
    wall_ratio[i] = run[0].wall_ms / run[1].wall_ms;
    cpu_ratio[i] = run[1].cpu_ms > 0 ? run[0].cpu_ms / run[1].cpu_ms : 0;
  }
  printf("start-up as a whole process, %d pairs started in turn (after one warm-up pair):\n", runs);
  for (int p = 0; p < 2; ++p) {
    printf("  %s:\n", programs[p]);
    Print("spawn to exit:", wall[p], runs, "ms");
    Print("processor time:", cpu[p], runs, "ms");
    Print("peak resident memory:", peak[p], runs, "MB");
  }
  printf("  paired ratio ours / bare:\n");
  Print("spawn to exit:", wall_ratio, runs, "  ");
  Print("processor time:", cpu_ratio, runs, "  ");
  free(figures);
  return 0;
}
