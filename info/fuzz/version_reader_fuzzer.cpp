// libFuzzer target: any bytes as a file, read the way the viewer reads a file, from the DOS
// header to the printed values, and to the reports of --all and --json. Each input is read twice:
// as it is, and as the start of a 4 GiB file whose rest is zeros, so that offsets and sizes far
// beyond the input are taken as valid and the allocations they would cause show up (run with
// -malloc_limit_mb). Besides the sanitizers' checks it asserts what the viewer promises: a block of
// at most 64 KiB inside the file, printed values and report lines without a control character or an
// invalid UTF-8 sequence, JSON that parses and stays on one line, and reports no more than a small
// multiple of the block.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "info/byte_source.h"
#include "info/version_block.h"
#include "info/version_info.h"
#include "info/version_report.h"
#include "velmora/terminal_text.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

// The input followed by zeros up to 4 GiB, without holding them.
class ZeroExtendedSource final : public info::ByteSource {
  public:
    explicit ZeroExtendedSource(std::span<const std::byte> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return std::uint64_t{1} << 32; }
    bool ReadAt(std::uint64_t offset, std::span<std::byte> destination) const override {
        if (offset > Size() || destination.size() > Size() - offset) {
            return false;
        }
        std::fill(destination.begin(), destination.end(), std::byte{0});
        if (offset < bytes_.size()) {
            const auto count = std::min<std::uint64_t>(bytes_.size() - offset, destination.size());
            std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count,
                        destination.begin());
        }
        return true;
    }

  private:
    std::span<const std::byte> bytes_;
};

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
    return velmora::EscapeForTerminal(text) == text;
}

// What the longest report of a block can be: every unit escaped, every node a line.
std::size_t ReportBound(std::size_t blockSize) {
    return 16 * blockSize + 1024;
}

void ReportLikeTheViewer(std::span<const std::byte> block) {
    const auto contents = info::ReadVersionContents(block);

    std::ostringstream text;
    info::WriteVersionText(contents, text);
    const std::string report = text.str();
    Require(report.size() <= ReportBound(block.size()), "a text report bounded by its block");
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        Require(IsTerminalSafe(line), "every line of the text report is safe");
    }

    std::ostringstream json;
    info::WriteVersionJson("fuzz.dll", contents, json);
    const std::string object = json.str();
    Require(object.size() <= ReportBound(block.size()), "a JSON report bounded by its block");
    Require(!object.empty() && object.find('\n') == object.size() - 1, "JSON on one line");
    Require(nlohmann::json::accept(object), "JSON that parses, in valid UTF-8");
}

void ReadLikeTheViewer(const info::ByteSource& image) {
    const std::uint32_t blockSize = info::VersionInfoSize(image);
    Require(blockSize <= 0xFFFF && blockSize <= image.Size(), "block within 64 KiB and the file");
    if (blockSize == 0) {
        return;
    }
    std::vector<std::byte> block(blockSize);
    Require(info::ReadVersionInfo(image, block), "a block that was found can be read");
    ReportLikeTheViewer(block);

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
            Require(IsTerminalSafe(velmora::EscapeForTerminal(*value)), "escaped value is safe");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    ReadLikeTheViewer(info::MemoryByteSource(bytes));
    ReadLikeTheViewer(ZeroExtendedSource(bytes));
    return 0;
}
