// Counting the registry's key listeners and offering them a key, answering other calls while the answer is awaited.
#include "runtime/accessibility/atspi/AtspiKeys.h"

#include <cstdint>
#include <ctime>
#include <string>


namespace runtime::atspi {
namespace {

constexpr const char* kRegistryName = "org.a11y.atspi.Registry";
// AtspiEventType values.
constexpr std::uint32_t kKeyPressed = 0;
constexpr std::uint32_t kKeyReleased = 1;

std::uint64_t MonotonicUsec() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

// A listener tells keys apart by their text when they type some, otherwise
// by the key's name ("Tab", "KP_Enter").
bool IsText(const std::string& text) {
  return !text.empty() && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7f;
}

const std::string& KeyName(const InputEvent& key) { return IsText(key.text) ? key.text : key.key_name; }

struct Answer {
  bool done = false;
  bool consumed = false;
};

int OnAnswer(sd_bus_message* reply, void* userdata, sd_bus_error*) {
  auto* answer = static_cast<Answer*>(userdata);
  answer->done = true;
  int consumed = 0;
  if (!sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_read(reply, "b", &consumed) >= 0) {
    answer->consumed = consumed != 0;
  }
  return 1;
}

}  // namespace

int AskKeyListeners(sd_bus* bus, sd_bus_slot** slot, sd_bus_message_handler_t reply, void* userdata,
                    std::uint64_t timeout_usec) {
  sd_bus_message* call = nullptr;
  int r = sd_bus_message_new_method_call(bus, &call, kRegistryName, kControllerPath, kControllerInterface,
                                         "GetKeystrokeListeners");
  if (r >= 0) r = sd_bus_call_async(bus, slot, call, reply, userdata, timeout_usec);
  sd_bus_message_unref(call);
  return r;
}

int CountKeyListeners(sd_bus_message* reply) {
  if (sd_bus_message_is_method_error(reply, nullptr)) return 0;
  if (sd_bus_message_enter_container(reply, 'a', "(souua(iisi)u(bbb))") < 0) return 0;
  int count = 0;
  while (sd_bus_message_skip(reply, "(souua(iisi)u(bbb))") > 0) ++count;
  return count;
}

bool OfferKey(sd_bus* bus, const InputEvent& key, std::chrono::milliseconds bound) {
  const std::string& name = KeyName(key);
  const auto timestamp = static_cast<std::int32_t>((MonotonicUsec() / 1000u) & 0x7fffffffu);
  sd_bus_message* call = nullptr;
  int r = sd_bus_message_new_method_call(bus, &call, kRegistryName, kControllerPath, kControllerInterface,
                                         "NotifyListenersSync");
  // The event as every registry reads it: type, key symbol, hardware code and
  // modifiers (16 bits each), time, the key's text or name, whether it types.
  if (r >= 0) {
    r = sd_bus_message_append(call, "(uinnisb)", key.type == InputEvent::Type::KeyUp ? kKeyReleased : kKeyPressed,
                              static_cast<std::int32_t>(key.keysym), static_cast<std::int16_t>(key.keycode & 0x7fff),
                              static_cast<std::int16_t>(key.modifiers & 0x7fff), timestamp, name.c_str(),
                              IsText(key.text) ? 1 : 0);
  }
  Answer answer;
  sd_bus_slot* slot = nullptr;
  const auto bound_usec = static_cast<std::uint64_t>(std::chrono::microseconds(bound).count());
  if (r >= 0) r = sd_bus_call_async(bus, &slot, call, OnAnswer, &answer, bound_usec);
  sd_bus_message_unref(call);
  // The call's own timeout ends the wait: sd-bus answers it with an error.
  const std::uint64_t deadline = MonotonicUsec() + bound_usec;
  while (r >= 0 && !answer.done) {
    r = sd_bus_process(bus, nullptr);
    if (r > 0 || answer.done) continue;
    const std::uint64_t now = MonotonicUsec();
    if (r < 0 || now >= deadline) break;
    r = sd_bus_wait(bus, deadline - now);
  }
  sd_bus_slot_unref(slot);
  return answer.done && answer.consumed;
}

}  // namespace runtime::atspi
