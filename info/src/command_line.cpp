#include "info/command_line.h"

#include <algorithm>
#include <optional>
#include <span>

#include "info/version_block.h"
#include "info/version_report.h"
#include "velmora/terminal_text.h"

namespace info {

namespace {

constexpr const char* kSyntax = "syntax : info filename.exe\n";
constexpr const char* kNoInformation = "no information was available for the specified file.\n";
constexpr const char* kTranslationPath = "\\StringFileInfo\\040904E4\\";
constexpr const char* kBanner = "info - version information viewer, Velmora collection";

struct Row {
    const char* name;
    const char* label;  // every row but the first starts a new line
};

// The labels are what users of this viewer have always seen, "Inernal name" included.
constexpr Row kRows[] = {
    {"OriginalFilename", "Original filename : "},
    {"InternalName", "\nInernal name : "},
    {"FileVersion", "\nVersion : "},
    {"FileDescription", "\nDescription : "},
    {"ProductName", "\nProduct name : "},
    {"ProductVersion", "\nProduct version : "},
    {"CompanyName", "\nCompany : "},
    {"LegalCopyright", "\nCopyright : "},
};

enum class Report { Text, Json };

// The eight values of 040904E4, exactly as this viewer has always printed them.
int PrintEightValues(const std::string& path, std::ostream& out, const VersionInfoFiles& files) {
    std::uint32_t handle = 0;
    const std::uint32_t size = files.SizeOf(path, handle);
    if (size == 0) {
        out << kNoInformation;
        return kExitFound;
    }
    std::vector<std::byte> block(size);
    if (!files.Read(path, handle, block)) {
        return kExitFound;
    }
    for (const auto& row : kRows) {
        if (const auto value = VerQueryValue(block, std::string(kTranslationPath) + row.name)) {
            out << row.label << velmora::EscapeForTerminal(*value);
        }
    }
    out << "\n\n" << kBanner << "\n";
    return kExitFound;
}

// One file's report on out, or why there is none on err. True when the file had version
// information. Both the one-file forms and --json over many files print through it.
bool WriteReport(Report report, const std::string& path, std::ostream& out, std::ostream& err,
                 const VersionInfoFiles& files) {
    const auto loaded = files.Load(path);
    if (!loaded.failure.empty()) {
        // One write for the line: standard error is unbuffered, and a run over many files may
        // have many such lines.
        err << "info: " + velmora::EscapeForTerminal(path) + ": " + loaded.failure + '\n';
        return false;
    }
    const auto contents = ReadVersionContents(loaded.block);
    if (report == Report::Json) {
        WriteVersionJson(path, contents, out);
    } else {
        WriteVersionText(contents, out);
    }
    return true;
}

// The reports of the files in the order given. A file without information does not stop the
// others; a standard output that failed does, since nothing more would reach it.
int PrintEverything(Report report, std::span<const std::string> paths, std::ostream& out,
                    std::ostream& err, const VersionInfoFiles& files) {
    bool everyFileFound = true;
    for (const auto& path : paths) {
        if (!out) {
            break;
        }
        everyFileFound = WriteReport(report, path, out, err, files) && everyFileFound;
    }
    const bool written = velmora::cli::FlushResult("info", out, err);
    return everyFileFound && written ? kExitFound : kExitNoInformation;
}

// The usage lines and the options, from the declaration.
int UsageError(std::ostream& err) {
    const auto& declaration = CommandLineDeclaration();
    const std::string command = velmora::cli::TypedCommand(declaration.program);
    const char* lead = "usage: ";
    for (const auto& synopsis : declaration.synopses) {
        err << lead << command << ' ' << synopsis << '\n';
        lead = "       ";
    }
    std::size_t width = 0;
    for (const auto& option : declaration.options) {
        width = std::max(width, option.name.size());
    }
    err << "\noptions:\n";
    for (const auto& option : declaration.options) {
        err << "  --" << option.name << std::string(width - option.name.size() + 2, ' ')
            << option.help << '\n';
    }
    return kExitUsage;
}

// The FILE of "FILE" or "-- FILE" (the forms without an option), or nothing.
const std::string* FileOperand(std::span<const std::string> arguments) {
    if (arguments.size() == 1) {
        return &arguments[0];
    }
    if (arguments.size() == 2 && arguments[0] == "--") {
        return &arguments[1];
    }
    return nullptr;
}

bool LooksLikeAnOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-';
}

// The FILEs of "FILE...", or "-- FILE..." (the form of --json). One operand is a file name
// whatever it looks like, as in the other forms; among several, one that looks like an option
// is a usage error unless -- comes first, so that "--json --all FILE" is not taken for two files.
std::optional<std::span<const std::string>> FileOperands(std::span<const std::string> arguments) {
    if (const std::string* file = FileOperand(arguments)) {
        return std::span(file, 1);
    }
    if (arguments.empty()) {
        return std::nullopt;
    }
    if (arguments[0] == "--") {
        return arguments.subspan(1);
    }
    if (std::ranges::any_of(arguments, LooksLikeAnOption)) {
        return std::nullopt;
    }
    return arguments;
}

}  // namespace

std::uint32_t PeVersionInfoFiles::SizeOf(const std::string& path, std::uint32_t& handle) const {
    return GetFileVersionInfoSize(path, handle);
}

bool PeVersionInfoFiles::Read(const std::string& path, std::uint32_t handle,
                              std::span<std::byte> block) const {
    return GetFileVersionInfo(path, handle, block);
}

FileVersionBlock PeVersionInfoFiles::Load(const std::string& path) const {
    return ReadFileVersionBlock(path);
}

int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   const VersionInfoFiles& files) {
    if (const auto answered =
            velmora::cli::AnswerStandardOption(CommandLineDeclaration(), arguments, out, err)) {
        return *answered;
    }
    if (const std::string* file = FileOperand(arguments)) {
        return PrintEightValues(*file, out, files);
    }
    const CommandLine& declared = Declared();
    const bool all = !arguments.empty() && declared.declaration.Spells(declared.all, arguments[0]);
    const bool json =
        !arguments.empty() && declared.declaration.Spells(declared.json, arguments[0]);
    if (all) {
        const std::string* file = FileOperand(std::span(arguments).subspan(1));
        if (file == nullptr) {
            return UsageError(err);
        }
        return PrintEverything(Report::Text, std::span(file, 1), out, err, files);
    }
    if (json) {
        const auto paths = FileOperands(std::span(arguments).subspan(1));
        if (!paths) {
            return UsageError(err);
        }
        return PrintEverything(Report::Json, *paths, out, err, files);
    }
    out << kSyntax;
    return kExitFound;
}

int RunCommandLine(const std::vector<std::string>& arguments,
                   const velmora::ConsoleStreams& streams) {
    return RunCommandLine(arguments, streams.out, streams.err);
}

velmora::Tool ProgramTool() {
    return {CommandLineDeclaration, velmora::CommandLineOf(RunCommandLine),
            velmora::StandardOutput::IsReport};
}

}  // namespace info
