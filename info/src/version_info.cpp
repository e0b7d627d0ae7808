/*
 * Finds the version resource of a PE image, cuts it to the length its root node states and hands
 * it out as a size, a copy, an owned block or a single text value. The size query and the copy
 * each open the file and load the block again, so a copy can fail after a size was returned. The
 * handle is set to 0 and otherwise ignored.
 */
#include "info/version_info.h"

#include <algorithm>
#include <vector>

#include "info/pe_resources.h"
#include "info/version_block.h"

namespace info {

namespace {

// The version resource cut to the length its root node gives itself, which is at most 64 KiB
// whatever size the resource directory claims.
std::optional<std::vector<std::byte>> LoadVersionBlock(const ByteSource& image) {
    const auto resource = FindVersionResource(image);
    if (!resource) {
        return std::nullopt;
    }
    std::byte lengthField[2];
    // The size is tested first, so a resource of 0 or 1 bytes is refused before its length field
    // is read.
    if (resource->size < sizeof lengthField || !image.ReadAt(resource->fileOffset, lengthField)) {
        return std::nullopt;
    }
    std::vector<std::byte> block(std::min<std::uint32_t>(resource->size, RootLength(lengthField)));
    if (!image.ReadAt(resource->fileOffset, block) || !IsVersionBlock(block)) {
        return std::nullopt;
    }
    return block;
}

}  // namespace

std::uint32_t VersionInfoSize(const ByteSource& image) {
    const auto block = LoadVersionBlock(image);
    return block ? static_cast<std::uint32_t>(block->size()) : 0;
}

bool ReadVersionInfo(const ByteSource& image, std::span<std::byte> destination) {
    const auto block = LoadVersionBlock(image);
    if (!block) {
        return false;
    }
    // A short destination gets the leading bytes; a long one is zeroed behind them, so 10 bytes
    // for a block of 6 end in 4 zeros.
    const auto copied = std::min(destination.size(), block->size());
    std::copy_n(block->begin(), copied, destination.begin());
    std::fill(destination.begin() + static_cast<std::ptrdiff_t>(copied), destination.end(),
              std::byte{0});
    return true;
}

std::uint32_t GetFileVersionInfoSize(const std::string& path, std::uint32_t& handle) {
    handle = 0;
    const auto image = FileByteSource::Open(path);
    return image ? VersionInfoSize(*image) : 0;
}

bool GetFileVersionInfo(const std::string& path, std::uint32_t /*handle*/,
                        std::span<std::byte> destination) {
    const auto image = FileByteSource::Open(path);
    return image && ReadVersionInfo(*image, destination);
}

FileVersionBlock ReadFileVersionBlock(const std::string& path) {
    FileVersionBlock result;
    const auto image = FileByteSource::Open(path, result.failure);
    if (!image) {
        return result;
    }
    auto block = LoadVersionBlock(*image);
    if (!block) {
        result.failure = "no version information (not a PE image, or no version resource in it)";
        return result;
    }
    result.block = *std::move(block);
    return result;
}

std::optional<std::string> VerQueryValue(std::span<const std::byte> block,
                                         std::string_view subBlock) {
    // The stated length may exceed the span, and first() must not be asked for more than there is.
    const std::size_t length = RootLength(block);
    return QueryTextValue(block.first(std::min(length, block.size())), subBlock);
}

}  // namespace info
