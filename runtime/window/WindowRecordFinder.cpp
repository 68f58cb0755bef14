// Finding a window's definition record among the program's modules by key and label.
#include "runtime/window/WindowRecordFinder.h"

#include <expected>
#include <utility>

#include "resources/DefinitionReader.h"
#include "runtime/error/ErrorReport.h"

namespace runtime {

// Takes only what follows the first "$", so "a$b$c" gives "b$c_RSC" and "main" gives "main_RSC".
// The +1 counts the terminator, so with the 4-character suffix and a limit of 100 the base may be
// at most 95 characters.
std::optional<std::string> DefinitionResourceName(std::string_view key) {
  std::size_t dollar = key.find('$');
  std::string_view base = dollar == std::string_view::npos ? key : key.substr(dollar + 1);
  if (base.size() + kDefinitionResourceSuffix.size() + 1 > kMaxResourceName) return std::nullopt;
  return std::string(base) + std::string(kDefinitionResourceSuffix);
}

std::expected<windef::Window, RuntimeError> FindWindowRecord(const ModuleList& modules, std::string_view key,
                                                             std::string_view label) {
  std::optional<std::string> name = DefinitionResourceName(key);
  std::string not_found = "no window record \"" + std::string(label) + "\" under the key \"" + std::string(key) + "\"";
  if (!name) {
    return std::unexpected(MakeError(ErrorNumber::WindowRecordNotFound, kWindowErrorModule,
                                     not_found + ": the resource name is longer than " +
                                         std::to_string(kMaxResourceName - 1) + " characters"));
  }
  // The first module in search order with a matching record wins. A later module is read only when
  // no earlier one had the resource, its key differed or it lacked the label.
  for (const ModuleDescription* module : modules.SearchOrder()) {
    const Resource* resource = FindResource(*module, kDefinitionResourceType, *name);
    if (!resource) continue;
    // The key is compared exactly, case included, before the rest is read:
    // a resource stored under another key is no concern of this window.
    std::expected<std::string, windef::FormatError> stored_key = windef::ReadKey(resource->bytes);
    // Only a key that was read and differs skips the module. A key that cannot be read falls
    // through and is reported below.
    if (stored_key && *stored_key != key) continue;
    // When the key could not be read, its format error stands in for the definition's. A malformed
    // resource is then reported as InvalidWindowDefinition rather than passed over.
    std::expected<windef::Definition, windef::FormatError> definition =
        stored_key ? windef::ReadDefinition(resource->bytes) : std::unexpected(stored_key.error());
    if (!definition) {
      return std::unexpected(MakeError(ErrorNumber::InvalidWindowDefinition, kWindowErrorModule,
                                       std::string(module->name) + " " + *name + ": " + definition.error().message));
    }
    // Labels compare exactly. The matched record is moved out because the parsed definition is
    // local and dropped on return.
    for (windef::Window& window : definition->windows) {
      if (window.label == label) return std::move(window);
    }
  }
  // Also reached when no module holds a resource of that name at all.
  return std::unexpected(MakeError(ErrorNumber::WindowRecordNotFound, kWindowErrorModule, not_found));
}

}  // namespace runtime
