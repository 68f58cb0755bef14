// The Action and Text interfaces of AT-SPI2: clicking controls and reading labels.
#include <cstdint>
#include <string>

#include "runtime/accessibility/atspi/AtspiConstants.h"
#include "runtime/accessibility/atspi/AtspiTarget.h"
#include "runtime/paint/Windows1252.h"

namespace runtime::atspi {
namespace {

// The one description given to every action, whatever its name, by both GetDescription and
// GetActions.
constexpr const char* kClickDescription = "Clicks the control";

int GetNActions(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
                sd_bus_error* error) {
  Target t;
  // Only controls have actions. A path that resolves to a window or to the root is answered as an
  // unknown object, the same as a path that does not resolve.
  if (!Resolve(BridgeOf(userdata), path, t) || !t.node) return UnknownObject(error);
  return sd_bus_message_append(reply, "i", static_cast<int>(t.node->actions.size()));
}

// The action numbered `index` of the call's object; nullptr when there is none.
const std::string* ActionAt(const Target& t, int index) {
  // Example: with actions {"click"}, index 0 gives that string, while index -1 or 1 gives nullptr.
  if (!t.node || index < 0 || index >= static_cast<int>(t.node->actions.size())) return nullptr;
  return &t.node->actions[static_cast<std::size_t>(index)];
}

// Shared by GetName and GetDescription. An index with no action is answered with an empty string
// rather than an error. A valid index is answered with the action's own name, or with
// kClickDescription when description is true.
int ActionText(sd_bus_message* m, void* userdata, sd_bus_error* error, bool description) {
  int index = 0;
  if (int r = sd_bus_message_read(m, "i", &index); r < 0) return r;
  Target t;
  if (!ResolveCall(m, userdata, t) || !t.node) return UnknownObject(error);
  const std::string* action = ActionAt(t, index);
  if (!action) return sd_bus_reply_method_return(m, "s", "");
  return sd_bus_reply_method_return(m, "s", description ? kClickDescription : action->c_str());
}

int GetActionName(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  return ActionText(m, userdata, error, false);
}

int GetActionDescription(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  return ActionText(m, userdata, error, true);
}

int GetKeyBinding(sd_bus_message* m, void*, sd_bus_error*) {
  int index = 0;
  // No control has a key binding. The index is read only to consume the argument, and the answer
  // is always empty.
  if (int r = sd_bus_message_read(m, "i", &index); r < 0) return r;
  return sd_bus_reply_method_return(m, "s", "");
}

int GetActions(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t) || !t.node) return UnknownObject(error);
  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(m, &reply);
  if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(sss)");
  for (const std::string& action : t.node->actions) {
    // Each entry is (name, kClickDescription, empty key binding), the same values that GetName,
    // GetDescription and GetKeyBinding give for that index.
    if (r >= 0) r = sd_bus_message_append(reply, "(sss)", action.c_str(), kClickDescription, "");
  }
  if (r >= 0) r = sd_bus_message_close_container(reply);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

// Answers at once; the click itself happens on the loop's next turn.
int DoAction(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  int index = 0;
  if (int r = sd_bus_message_read(m, "i", &index); r < 0) return r;
  Target t;
  if (!ResolveCall(m, userdata, t) || !t.node) return UnknownObject(error);
  // The && stops an out-of-range index before it reaches the source, so such a call answers false.
  // Otherwise the answer is whatever DoAccessibleAction returns for this surface, control id and
  // index.
  const bool done = ActionAt(t, index) && BridgeOf(userdata).Source().DoAccessibleAction(t.window->surface, t.node->id, index);
  return sd_bus_reply_method_return(m, "b", done ? 1 : 0);
}

}  // namespace

const sd_bus_vtable kActionVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("NActions", "i", GetNActions, 0, 0),
    SD_BUS_METHOD("GetDescription", "i", "s", GetActionDescription, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetName", "i", "s", GetActionName, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetLocalizedName", "i", "s", GetActionName, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetKeyBinding", "i", "s", GetKeyBinding, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetActions", "", "a(sss)", GetActions, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("DoAction", "i", "b", DoAction, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

namespace {


// A label's text is Windows-1252: one byte is one character, so offsets
// count bytes and each piece is converted to UTF-8 on its way out.
int GetCharacterCount(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
                      sd_bus_error* error) {
  Target t;
  if (!Resolve(BridgeOf(userdata), path, t) || !t.node) return UnknownObject(error);
  return sd_bus_message_append(reply, "i", static_cast<int>(t.node->text.size()));
}

int GetCaretOffset(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  // No caret is tracked, so every object reads offset 0.
  return sd_bus_message_append(reply, "i", 0);
}

// GetText(start, end): end -1 means the end; offsets outside the text are clamped.
int GetText(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  int start = 0;
  int end = 0;
  if (int r = sd_bus_message_read(m, "ii", &start, &end); r < 0) return r;
  Target t;
  if (!ResolveCall(m, userdata, t) || !t.node) return UnknownObject(error);
  const std::string& text = t.node->text;
  const int length = static_cast<int>(text.size());
  // Example with text "OK" (length 2): GetText(1, -1) makes end 2 and returns "K". GetText(5, 3)
  // makes end 2, then start 2, and returns an empty string.
  if (end < 0 || end > length) end = length;
  if (start < 0) start = 0;
  // Start is clamped to end only after end has been limited to the length. This keeps start within
  // the text, which substr needs so it does not throw std::out_of_range, and keeps end - start
  // from going negative.
  if (start > end) start = end;
  const std::string piece = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  return sd_bus_reply_method_return(m, "s", Windows1252ToUtf8(piece).c_str());
}

}  // namespace

const sd_bus_vtable kTextVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("CharacterCount", "i", GetCharacterCount, 0, 0),
    SD_BUS_PROPERTY("CaretOffset", "i", GetCaretOffset, 0, 0),
    SD_BUS_METHOD("GetText", "ii", "s", GetText, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

}  // namespace runtime::atspi
