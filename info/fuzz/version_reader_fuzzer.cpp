// libFuzzer target: any bytes as a file, read the way the viewer reads a file, from the DOS
// header to the printed values, and to the reports of --all and --json. Each input is read twice:
// as it is, and as the start of a 4 GiB file whose rest is zeros, so that offsets and sizes far
// beyond the input are taken as valid and the allocations they would cause show up (run with
// -malloc_limit_mb). The input is also written to a real file whose name holds a control, a
// bidirectional control and bytes that are not UTF-8, and the command line is run on it in its
// three forms and --json over several files, so the file reader, the reports as printed and
// the escaping of the path are fuzzed too. Besides the sanitizers' checks it asserts what the
// viewer promises: a block of at most 64 KiB inside the file, no more text than the block
// holds, printed values and report lines without a control character or an invalid UTF-8
// sequence, JSON that parses to the stored values and stays on one line, reports no longer
// than their documented layout allows, and the command line printing what the reader found in
// memory.
#include <fcntl.h>
#include <unistd.h>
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
#include "info/command_line.h"
#include "info/version_block.h"
#include "info/version_info.h"
#include "info/version_report.h"
#include "velmora/terminal_text.h"
#include "velmora/utf8.h"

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
    for (std::size_t i = 0; i < text.size();) {
        char32_t codePoint = 0;
        const std::size_t length = velmora::DecodeUtf8(text, i, codePoint);
        // No C0 or C1 control, no DEL, nothing that is not UTF-8.
        if (length == 0 || codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F)) {
            return false;
        }
        i += length;
    }
    // Escaping text that is already safe changes nothing.
    return velmora::EscapeForTerminal(text) == text;
}

// The layouts of the reports (README, info --all and --json): the fixed part and the headings
// take at most kFixedPartBound whatever the block holds; then one line per translation, a
// heading per string table and a line per string. A text from the file grows at most 4 times
// when escaped for the terminal (\xHH for a byte) and 6 times in JSON (\u00HH for a byte).
constexpr std::size_t kFixedPartBound = 1024;
constexpr std::size_t kTranslationNameBound = 128;  // a language's name and a code page's
constexpr std::size_t kKeyWidth = 24;               // the widest a short key is padded to
constexpr std::size_t kTerminalGrowth = 4;
constexpr std::size_t kJsonGrowth = 6;

std::size_t TextReportBound(const info::VersionContents& contents) {
    // "  040904B0 English (United States), Unicode\n"
    std::size_t bound =
        kFixedPartBound + contents.translations.size() * (12 + kTranslationNameBound);
    for (const auto& table : contents.stringTables) {
        // "\nString table KEY NAME\n"
        bound += 16 + kTerminalGrowth * table.key.size() + kTranslationNameBound;
        for (const auto& string : table.strings) {
            // "  KEY     : VALUE\n"
            bound += 6 + std::max(kKeyWidth, kTerminalGrowth * string.key.size()) +
                     kTerminalGrowth * string.value.size();
        }
    }
    return bound;
}

std::size_t JsonReportBound(const info::VersionContents& contents, std::size_t pathSize) {
    // "\"040904B0\","
    std::size_t bound =
        kFixedPartBound + kJsonGrowth * pathSize + 11 * contents.translations.size();
    for (const auto& table : contents.stringTables) {
        // {"translation":"KEY","strings":[...]},
        bound += 32 + kJsonGrowth * table.key.size();
        for (const auto& string : table.strings) {
            // {"key":"KEY","value":"VALUE"},
            bound += 24 + kJsonGrowth * (string.key.size() + string.value.size());
        }
    }
    return bound;
}

// Every key and value comes from UTF-16 units of the block, each of two bytes giving at most
// three in UTF-8; every translation takes four bytes.
void RequireNoMoreThanTheBlock(const info::VersionContents& contents, std::size_t blockSize) {
    std::size_t text = 0;
    for (const auto& table : contents.stringTables) {
        text += table.key.size();
        for (const auto& string : table.strings) {
            text += string.key.size() + string.value.size();
        }
    }
    Require(2 * text <= 3 * blockSize, "no more text than the block holds");
    Require(4 * contents.translations.size() <= blockSize, "no more translations than fit");
}

void RequireTheStoredValues(const nlohmann::json& report, const info::VersionContents& contents) {
    const auto& tables = report.at("string_tables");
    Require(tables.size() == contents.stringTables.size(), "every table in the JSON");
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const auto& stored = contents.stringTables[t];
        const auto& strings = tables[t].at("strings");
        Require(tables[t].at("translation") == stored.key, "a table's key exactly as stored");
        Require(strings.size() == stored.strings.size(), "every string in the JSON");
        for (std::size_t i = 0; i < strings.size(); ++i) {
            Require(strings[i].at("key") == stored.strings[i].key &&
                        strings[i].at("value") == stored.strings[i].value,
                    "keys and values exactly as stored");
        }
    }
}

void RequireSafeLines(const std::string& text, const char* what) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        Require(IsTerminalSafe(line), what);
    }
}

void ReportLikeTheViewer(std::span<const std::byte> block) {
    const auto contents = info::ReadVersionContents(block);
    RequireNoMoreThanTheBlock(contents, block.size());

    std::ostringstream text;
    info::WriteVersionText(contents, text);
    const std::string report = text.str();
    Require(report.size() <= TextReportBound(contents), "a text report within its layout");
    RequireSafeLines(report, "every line of the text report is safe");

    const std::string path = "fuzz.dll";
    std::ostringstream json;
    info::WriteVersionJson(path, contents, json);
    const std::string object = json.str();
    Require(object.size() <= JsonReportBound(contents, path.size()),
            "a JSON report within its layout");
    Require(!object.empty() && object.find('\n') == object.size() - 1, "JSON on one line");
    Require(IsTerminalSafe(std::string_view(object).substr(0, object.size() - 1)),
            "JSON without a raw control");
    const auto parsed = nlohmann::json::parse(object, nullptr, false);
    Require(!parsed.is_discarded(), "JSON that parses, in valid UTF-8");
    RequireTheStoredValues(parsed, contents);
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

// A real file for the command line, in a folder of its own that goes at exit. Its name holds an
// escape sequence, a right-to-left override and two bytes that are not UTF-8.
class FuzzFile {
  public:
    FuzzFile() {
        const char* tmp = std::getenv("TMPDIR");
        std::string folder =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/info-fuzz-XXXXXX";
        Require(mkdtemp(folder.data()) != nullptr, "a folder for the fuzzed file");
        folder_ = folder;
        path_ = folder_ + "/v\x1b[2J\xe2\x80\xae\xff\xfe.dll";
    }
    ~FuzzFile() {
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;

    const std::string& Path() const { return path_; }

    void Write(std::span<const std::byte> bytes) const {
        const int descriptor = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        Require(descriptor >= 0, "the fuzzed file opens");
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
            Require(count > 0, "the fuzzed file is written");
            written += static_cast<std::size_t>(count);
        }
        close(descriptor);
    }

  private:
    std::string folder_;
    std::string path_;
};

struct Run {
    int status;
    std::string out;
    std::string err;
};

Run RunInfo(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = info::RunCommandLine(arguments, out, err);
    return {status, out.str(), err.str()};
}

// The three forms on the file, against what the reader finds in the same bytes in memory.
void RunTheCommandLine(std::span<const std::byte> bytes) {
    static const FuzzFile file;
    file.Write(bytes);
    const std::string& path = file.Path();

    const auto eight = RunInfo({path});
    Require(eight.status == info::kExitFound && eight.err.empty(), "one file: always 0, quiet");
    RequireSafeLines(eight.out, "every line of the eight values is safe");

    const info::MemoryByteSource memory(bytes);
    const std::uint32_t blockSize = info::VersionInfoSize(memory);
    std::vector<std::byte> block(blockSize);
    const bool found = blockSize != 0 && info::ReadVersionInfo(memory, block);
    const auto all = RunInfo({"--all", path});
    const auto json = RunInfo({"--json", path});
    // Several files: the same file twice around one that is missing, each as it prints alone.
    const std::string missing = path + ".missing";
    const auto several = RunInfo({"--json", path, missing, path});
    Require(several.out == json.out + json.out, "--json over several files: each as alone");
    Require(several.err == json.err + "info: " + velmora::EscapeForTerminal(missing) +
                               ": No such file or directory\n" + json.err,
            "--json over several files: every reason, in order");
    Require(several.status == info::kExitNoInformation, "--json with a missing file: status 1");
    if (!found) {
        for (const auto* run : {&all, &json}) {
            Require(run->status == info::kExitNoInformation && run->out.empty(),
                    "no information: status 1, nothing printed");
            Require(run->err.starts_with("info: " + velmora::EscapeForTerminal(path) + ": "),
                    "the reason names the escaped path");
            RequireSafeLines(run->err, "the reason is safe");
        }
        return;
    }
    const auto contents = info::ReadVersionContents(block);
    std::ostringstream text;
    info::WriteVersionText(contents, text);
    std::ostringstream object;
    info::WriteVersionJson(path, contents, object);
    Require(all.status == info::kExitFound && all.out == text.str() && all.err.empty(),
            "--all prints what the reader found");
    Require(json.status == info::kExitFound && json.out == object.str() && json.err.empty(),
            "--json prints what the reader found");
    Require(IsTerminalSafe(std::string_view(json.out).substr(0, json.out.size() - 1)),
            "JSON with the path holds no raw control");
    Require(json.out.size() <= JsonReportBound(contents, path.size()),
            "a JSON report with its path within its layout");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    ReadLikeTheViewer(info::MemoryByteSource(bytes));
    ReadLikeTheViewer(ZeroExtendedSource(bytes));
    RunTheCommandLine(bytes);
    return 0;
}
