// libFuzzer target: any bytes as a file, read the way the viewer reads a file, from the DOS
// header to the printed values. Besides the sanitizers' checks it asserts what the viewer
// promises: a block of at most 64 KiB that lies inside the input, and printed values without
// a single control character or invalid UTF-8 sequence.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "info/byte_source.h"
#include "info/terminal_text.h"
#include "info/version_info.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

bool IsTerminalSafe(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
        // A C1 control in UTF-8 is C2 80 to C2 9F.
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                return false;
            }
        }
    }
    // Escaping text that is already safe changes nothing, so it holds only valid UTF-8.
    return info::EscapeForTerminal(text) == text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const info::MemoryByteSource image(
        std::span<const std::byte>(reinterpret_cast<const std::byte*>(data), size));
    const std::uint32_t blockSize = info::VersionInfoSize(image);
    Require(blockSize <= 0xFFFF && blockSize <= size, "block size within 64 KiB and the input");
    if (blockSize == 0) {
        return 0;
    }
    std::vector<std::byte> block(blockSize);
    Require(info::ReadVersionInfo(image, block), "a block that was found can be read");

    static const char* const kPaths[] = {
        "\\StringFileInfo\\040904E4\\OriginalFilename",
        "\\StringFileInfo\\040904E4\\InternalName",
        "\\StringFileInfo\\040904E4\\FileVersion",
        "\\StringFileInfo\\040904E4\\FileDescription",
        "\\StringFileInfo\\040904E4\\ProductName",
        "\\StringFileInfo\\040904E4\\ProductVersion",
        "\\StringFileInfo\\040904E4\\CompanyName",
        "\\StringFileInfo\\040904E4\\LegalCopyright",
        "\\StringFileInfo\\040904B0\\FileVersion",
        "\\VarFileInfo\\Translation",
        "\\StringFileInfo\\040904E4",
        "\\",
    };
    for (const char* path : kPaths) {
        if (const auto value = info::VerQueryValue(block, path)) {
            Require(value->size() <= 3 * std::size_t{blockSize},
                    "a value no longer than its block");
            Require(IsTerminalSafe(info::EscapeForTerminal(*value)), "escaped value is safe");
        }
    }
    return 0;
}
