// The command line is built the way GIO builds it when it launches an entry with one file: the
// field codes are filled into the Exec text, each value quoted for GLib's shell parser, and the
// whole text is then split by that parser, so a code inside quotes becomes part of one word.
// %f %F give the file's path, %u %U its path too unless the entry sets X-GIO-NoFuse (then its
// URI), %d %D its folder, %n %N its name, %i "--icon" and the Icon, %c the Name, %k the entry's
// file, %% a percent sign; %m and unknown codes give nothing. An Exec without a file code gets
// the path appended. An entry with Terminal=true runs inside the first terminal emulator found
// on the PATH, in GIO's order of preference.
#include "run/desktop_explainer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "gio_support.h"
#include "run/desktop_opener.h"

namespace run {

namespace {

using gio::GCharPtr;
using gio::GErrorPtr;
using gio::GObjectPtr;

std::string TakeString(char* text) {
    const GCharPtr owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

std::string QuotedForGlib(const char* text) {
    return TakeString(g_shell_quote(text));
}

// The value of a file code for the file with this URI; nothing when the file has no path.
std::optional<std::string> FileCodeValue(char code, const char* uri) {
    if (code == 'u' || code == 'U') {
        return QuotedForGlib(uri);
    }
    const GObjectPtr<GFile> file(g_file_new_for_uri(uri));
    const GCharPtr path(g_file_get_path(file.get()));
    if (!path) {
        return std::nullopt;
    }
    switch (code) {
        case 'd':
        case 'D':
            return QuotedForGlib(TakeString(g_path_get_dirname(path.get())).c_str());
        case 'n':
        case 'N':
            return QuotedForGlib(TakeString(g_path_get_basename(path.get())).c_str());
        default:
            return QuotedForGlib(path.get());
    }
}

bool IsFileCode(char code) {
    return std::string_view("fFuUdDnN").find(code) != std::string_view::npos;
}

// The Icon as GIO keeps it: a themed name loses a ".png", ".xpm" or ".svg" written after it.
std::optional<std::string> IconName(GDesktopAppInfo* entry) {
    const GCharPtr icon(g_desktop_app_info_get_locale_string(entry, "Icon"));
    if (!icon) {
        return std::nullopt;
    }
    std::string name(icon.get());
    const auto dot = name.rfind('.');
    if (!g_path_is_absolute(icon.get()) && dot != std::string::npos) {
        const std::string extension = name.substr(dot);
        if (extension == ".png" || extension == ".xpm" || extension == ".svg") {
            name.erase(dot);
        }
    }
    return name;
}

class FieldCodes {
  public:
    FieldCodes(GDesktopAppInfo* entry, const char* uri) : entry_(entry), uri_(uri) {}

    // The Exec text with every code filled in, and the path appended when no code took it.
    std::string Expand(std::string_view exec) {
        std::string expanded;
        for (std::size_t index = 0; index < exec.size(); ++index) {
            if (exec[index] == '%' && index + 1 < exec.size()) {
                expanded += Value(exec[++index]);
            } else {
                expanded += exec[index];
            }
        }
        if (!fileTaken_) {
            expanded += ' ' + Value('f');
        }
        return expanded;
    }

  private:
    std::string Value(char code) {
        if (IsFileCode(code)) {
            return FileValue(code);
        }
        switch (code) {
            case 'i':
                if (const auto icon = IconName(entry_)) {
                    return "--icon " + QuotedForGlib(icon->c_str());
                }
                return "";
            case 'c': {
                const GCharPtr name(g_desktop_app_info_get_locale_string(entry_, "Name"));
                return QuotedIfAny(name.get());
            }
            case 'k':
                return QuotedIfAny(g_desktop_app_info_get_filename(entry_));
            case '%':
                return "%";
            default:  // %m is deprecated and gives nothing, as does a code nobody defined
                return "";
        }
    }

    // The one file goes to the first file code; later ones have nothing left to give.
    std::string FileValue(char code) {
        if (fileTaken_) {
            return "";
        }
        fileTaken_ = true;
        // %u and %U pass a local path where one exists, unless the entry asks for URIs; a URI
        // with an anchor stays a URI.
        const bool pathForUri = !g_desktop_app_info_get_boolean(entry_, "X-GIO-NoFuse") &&
                                std::strchr(uri_, '#') == nullptr;
        std::optional<std::string> value;
        if (pathForUri && code == 'u') {
            value = FileCodeValue('f', uri_);
        } else if (pathForUri && code == 'U') {
            value = FileCodeValue('F', uri_);
        }
        if (!value) {
            value = FileCodeValue(code, uri_);
        }
        return value.value_or("");
    }

    static std::string QuotedIfAny(const char* text) {
        return text != nullptr ? QuotedForGlib(text) : "";
    }

    GDesktopAppInfo* entry_;
    const char* uri_;
    bool fileTaken_ = false;
};

// The terminal emulator GIO puts in front of an entry that asks for one, with the argument
// that makes it run the rest; nothing when none of those it knows is on the PATH. The order is
// that of Debian 12's GLib (2.74, which puts GNOME Console, kgx, after the three terminals
// that take -- or -x); the tests hold it against what the installed GIO really starts.
std::optional<std::vector<std::string>> TerminalPrefix() {
    struct Terminal {
        const char* program;
        const char* runArgument;
    };
    static constexpr Terminal kTerminals[] = {
        {"gnome-terminal", "--"}, {"mate-terminal", "-x"},
        {"xfce4-terminal", "-x"}, {"kgx", "-e"},
        {"tilix", "-e"},          {"konsole", "-e"},
        {"nxterm", "-e"},         {"color-xterm", "-e"},
        {"rxvt", "-e"},           {"dtterm", "-e"},
        {"xterm", "-e"},
    };
    for (const Terminal& terminal : kTerminals) {
        const GCharPtr found(g_find_program_in_path(terminal.program));
        if (found) {
            return std::vector<std::string>{found.get(), terminal.runArgument};
        }
    }
    return std::nullopt;
}

// GIO starts the program in the entry's Path before run moves it to the file's folder; a Path
// it cannot enter fails the start. Empty when there is none or it can be entered.
std::string PathFailure(GDesktopAppInfo* entry) {
    const GCharPtr folder(g_desktop_app_info_get_string(entry, "Path"));
    if (!folder || *folder == '\0') {
        return "";
    }
    struct stat status {};
    const int error = stat(folder.get(), &status) != 0  ? errno
                      : !S_ISDIR(status.st_mode)        ? ENOTDIR
                      : access(folder.get(), X_OK) != 0 ? errno
                                                        : 0;
    return error == 0 ? "" : std::string("its Path cannot be entered: ") + std::strerror(error);
}

EntryCommand CommandOf(GDesktopAppInfo* entry, GFile* file) {
    const GCharPtr exec(g_desktop_app_info_get_string(entry, "Exec"));
    if (!exec) {
        return {{}, "the entry has no Exec line"};
    }
    if (const std::string failure = PathFailure(entry); !failure.empty()) {
        return {{}, failure};
    }
    const GCharPtr uri(g_file_get_uri(file));
    const std::string expanded = FieldCodes(entry, uri.get()).Expand(exec.get());
    gchar** words = nullptr;
    GError* rawError = nullptr;
    const bool parsed = g_shell_parse_argv(expanded.c_str(), nullptr, &words, &rawError);
    const GErrorPtr error(rawError);
    if (!parsed) {
        return {{}, std::string("its Exec line cannot be read: ") + error->message};
    }
    EntryCommand command;
    if (g_desktop_app_info_get_boolean(entry, "Terminal")) {
        const auto terminal = TerminalPrefix();
        if (!terminal) {
            g_strfreev(words);
            return {{}, "it runs in a terminal, and no terminal emulator was found"};
        }
        command.arguments = *terminal;
    }
    for (gchar** word = words; *word != nullptr; ++word) {
        command.arguments.emplace_back(*word);
    }
    g_strfreev(words);
    return command;
}

int ErrorNumberFor(const GError* error) {
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED) ? EACCES : ENOENT;
}

}  // namespace

ExplainOutcome DesktopExplainer::Explain(const std::string& path,
                                         const std::string& workingDirectory) {
    const OpeningCheck check = CheckBeforeOpening(path, workingDirectory);
    if (check.failedStep != OpeningCheck::Step::None) {
        return {std::nullopt, check.error};
    }
    const GObjectPtr<GFile> file = gio::FileForApplication(path);
    GErrorPtr error;
    const GObjectPtr<GFileInfo> info = gio::QueryContentType(file.get(), error);
    if (!info) {
        return {std::nullopt, ErrorNumberFor(error.get())};
    }
    Explanation explanation;
    // The folder as the started program finds itself in it.
    explanation.folder = gio::ResolvedPath(workingDirectory);
    const char* contentType = g_file_info_get_content_type(info.get());
    if (check.isProgram) {
        explanation.program = Explanation::Program::Itself;
        explanation.command = {path};
    } else if (const auto application =
                   contentType != nullptr ? gio::DefaultApplicationFor(contentType) : nullptr) {
        explanation.program = Explanation::Program::Entry;
        const char* id = g_app_info_get_id(G_APP_INFO(application.get()));
        explanation.entryId = id != nullptr ? id : "";
        explanation.entryName = g_app_info_get_name(G_APP_INFO(application.get()));
        EntryCommand command = CommandOf(application.get(), file.get());
        explanation.command = std::move(command.arguments);
        explanation.commandFailure = std::move(command.failure);
    }
    // The description after the application: asked for in the other order, GLib 2.74 loses
    // a few blocks of its MIME data, which LeakSanitizer reports.
    if (contentType != nullptr) {
        explanation.contentType = contentType;
        explanation.typeDescription = TakeString(g_content_type_get_description(contentType));
    }
    return {explanation};
}

EntryCommand CommandOfEntryFile(const std::string& desktopFile, const std::string& path) {
    const GObjectPtr<GDesktopAppInfo> entry(
        g_desktop_app_info_new_from_filename(desktopFile.c_str()));
    if (!entry) {
        return {{}, "the desktop entry cannot be loaded"};
    }
    return CommandOf(entry.get(), gio::FileForApplication(path).get());
}

}  // namespace run
