#include "info/command_line.h"

#include "velmora/terminal_text.h"
#include "info/version_info.h"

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

}  // namespace

std::uint32_t PeVersionInfoFiles::SizeOf(const std::string& path, std::uint32_t& handle) const {
    return GetFileVersionInfoSize(path, handle);
}

bool PeVersionInfoFiles::Read(const std::string& path, std::uint32_t handle,
                              std::span<std::byte> block) const {
    return GetFileVersionInfo(path, handle, block);
}

int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                   const VersionInfoFiles& files) {
    if (arguments.size() != 1) {
        out << kSyntax;
        return 0;
    }
    const std::string& path = arguments.front();
    std::uint32_t handle = 0;
    const std::uint32_t size = files.SizeOf(path, handle);
    if (size == 0) {
        out << kNoInformation;
        return 0;
    }
    std::vector<std::byte> block(size);
    if (!files.Read(path, handle, block)) {
        return 0;
    }
    for (const auto& row : kRows) {
        if (const auto value = VerQueryValue(block, std::string(kTranslationPath) + row.name)) {
            out << row.label << velmora::EscapeForTerminal(*value);
        }
    }
    out << "\n\n" << kBanner << "\n";
    return 0;
}

}  // namespace info
