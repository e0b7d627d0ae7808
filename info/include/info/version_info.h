// The version-information service the viewer relies on, read straight from the file: the size
// of a file's version-information block, the read of the block, and the query of a string
// value in it. The block is the raw VS_VERSIONINFO resource; values are converted to UTF-8
// when they are queried.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "info/byte_source.h"

namespace info {

// The size in bytes of the image's version-information block: 0 when there is none, the image
// is not a PE image, or the resource is not a version block. The size never exceeds the
// 16-bit length the block gives itself, nor the resource that holds it.
std::uint32_t VersionInfoSize(const ByteSource& image);

// Copies the block into destination: as much of it as fits, the rest of destination zeroed.
// False when the image no longer holds a version block.
bool ReadVersionInfo(const ByteSource& image, std::span<std::byte> destination);

// The same two for a path. The handle is set to 0 and not used by the read; it is there
// because callers of the service pass it from the one to the other.
std::uint32_t GetFileVersionInfoSize(const std::string& path, std::uint32_t& handle);
bool GetFileVersionInfo(const std::string& path, std::uint32_t handle,
                        std::span<std::byte> destination);

// A file's version-information block, read once, or why there is none.
struct FileVersionBlock {
    std::vector<std::byte> block;  // the whole block; empty on failure
    std::string failure;           // empty on success, else a reason to show after the path
};

// The block as GetFileVersionInfoSize and GetFileVersionInfo find it, with the reason when the
// file cannot be opened or holds no version information.
FileVersionBlock ReadFileVersionBlock(const std::string& path);

// The value at subBlock, such as "\StringFileInfo\040904E4\FileVersion", in UTF-8; keys
// compare ignoring case. The block is read no further than the length of its root node.
std::optional<std::string> VerQueryValue(std::span<const std::byte> block,
                                         std::string_view subBlock);

}  // namespace info
