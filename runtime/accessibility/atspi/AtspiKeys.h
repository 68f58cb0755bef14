// Key events for the screen reader: the registry's key listeners, and offering them each key press and release.
//
// A screen reader registers keystroke listeners with the registry's device
// event controller; a toolkit tells the controller of every key before it
// acts on it, and leaves alone a key a listener consumed. Keys go out only
// while at least one listener is registered, so that a session without a
// screen reader pays nothing per key.
#pragma once

#include <chrono>
#include <systemd/sd-bus.h>

#include "runtime/display/Display.h"

namespace runtime::atspi {

inline constexpr const char* kControllerPath = "/org/a11y/atspi/registry/deviceeventcontroller";
inline constexpr const char* kControllerInterface = "org.a11y.atspi.DeviceEventController";

// How long a key waits for the listeners' answer before the program acts on it.
inline constexpr std::chrono::milliseconds kKeyAnswerBound{1000};

// Asks the controller how many keystroke listeners it has; `reply` is called
// with the answer (an error counts as none).
int AskKeyListeners(sd_bus* bus, sd_bus_slot** slot, sd_bus_message_handler_t reply, void* userdata,
                    std::uint64_t timeout_usec);
// The number of listeners in a reply to AskKeyListeners; 0 for an error.
int CountKeyListeners(sd_bus_message* reply);

// Offers `key` to the listeners and waits for their answer, at most `bound`,
// while still answering the calls that come in on `bus` meanwhile (a screen
// reader asks about the focused control before it answers). True when a
// listener consumed the key; false when none did, or no answer came in time.
bool OfferKey(sd_bus* bus, const InputEvent& key, std::chrono::milliseconds bound);

}  // namespace runtime::atspi
