// Reading a window definition file whole, and writing one so that a failure leaves nothing behind.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <vector>

// A window definition resource, or its text, is a few kilobytes; a file larger
// than this is neither (it may be a device that never ends, such as /dev/zero).
inline constexpr std::size_t kMaxResourceFileBytes = 4 * 1024 * 1024;

// The whole file, or why it cannot be had: it cannot be opened or read (a
// directory, no permission, missing) or is larger than kMaxResourceFileBytes.
std::expected<std::vector<std::byte>, std::string> ReadResourceFile(const char* path);

// Writes `bytes` to a new file beside `path` and renames it over `path`, so
// that `path` holds either its old content or all of the new.
std::expected<void, std::string> WriteFileReplacing(const std::string& path, std::span<const std::byte> bytes);
