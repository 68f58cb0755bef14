// Finding a window's definition record among the program's modules by key and label.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "resources/Definition.h"
#include "runtime/error/ErrorReport.h"
#include "runtime/module/ModuleList.h"

namespace runtime {

inline constexpr std::string_view kDefinitionResourceType = "DABDUMP";
inline constexpr std::string_view kDefinitionResourceSuffix = "_RSC";
// The buffer the resource name is formed in, terminator included.
inline constexpr std::size_t kMaxResourceName = 100;
// The module that errors of opening a window name.
inline constexpr std::string_view kWindowErrorModule = "WSLDIAL";

// The resource name for a key: the part after its first "$" (the whole key
// when it has none) followed by "_RSC"; nothing when the name and its
// terminator do not fit in kMaxResourceName bytes.
std::optional<std::string> DefinitionResourceName(std::string_view key);

// The first window record labelled `label` in a "DABDUMP" resource whose
// stored key is exactly `key`, searching the modules in their search order.
// A module whose resource has another key or no such label is passed over.
// When no module has the record, the error is WindowRecordNotFound; when a
// resource with the key is not a valid definition, InvalidWindowDefinition.
std::expected<windef::Window, RuntimeError> FindWindowRecord(const ModuleList& modules, std::string_view key,
                                                             std::string_view label);

}  // namespace runtime
