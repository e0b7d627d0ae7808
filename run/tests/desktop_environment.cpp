/*
 * Builds one desktop in a temporary folder, points the process's environment at it and reads back
 * what programs started there report. The constructor writes a script, a desktop entry and the
 * default association, then sets the variables, so it has to run before a library reads them. A
 * started script and the waiting test share the file "record" under the root: the script moves a
 * finished file to that name and WaitForRecord polls for it. An old record would be taken for a
 * new one, so ForgetRecord comes before a start.
 */
#include "desktop_environment.h"

#include <stdlib.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace run::testing {

namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string TakeLine(const std::string& text, std::size_t& start) {
    // Without a further newline find gives npos, and min turns that into the rest of the text. For
    // "/tmp\n0\n" and start 0, end is 4, the line is "/tmp" and start becomes 5.
    const auto end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    start = std::min(end + 1, text.size());
    return line;
}

// The first line is the directory, the second the mask of ignored signals in hexadecimal; $0
// and the arguments follow, each ended by a NUL byte.
Record ParseRecord(const std::string& text) {
    Record record;
    std::size_t start = 0;
    record.directory = TakeLine(text, start);
    // The leading 0 gives stoull a digit even when the line is empty, where it would throw, and
    // leaves the value of a mask unchanged.
    const auto ignored = std::stoull("0" + TakeLine(text, start), nullptr, 16);
    // Bit n - 1 stands for signal n: SIGPIPE is 13 on Linux, so a mask of 1000 shifted right by 12
    // gives 1.
    record.ignoresBrokenPipe = (ignored >> (SIGPIPE - 1)) & 1u;
    std::vector<std::string> fields;
    // An empty argument keeps its place, so "a\0\0b\0" gives "a", "" and "b"; a last piece without
    // its NUL is dropped.
    while (start < text.size()) {
        const auto end = text.find('\0', start);
        if (end == std::string::npos) {
            break;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (!fields.empty()) {
        record.program = fields.front();
        record.arguments.assign(fields.begin() + 1, fields.end());
    }
    return record;
}

}  // namespace

DesktopEnvironment& DesktopEnvironment::Get() {
    static DesktopEnvironment environment;
    return environment;
}

DesktopEnvironment::DesktopEnvironment() {
    // Has to be set before WriteRecordingScript, which writes this member. In the script, printf
    // repeats its format for each argument, and the mv within one folder is a rename, so a reader
    // finds either no record or a whole one.
    recorderScript_ =
        "#!/bin/sh\n"
        "# Records where it runs and what it was given, then publishes the record at once.\n"
        "record='" +
        root() +
        "/record'\n"
        "{ pwd -P; sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status\n"
        "  printf '%s\\0' \"$0\" \"$@\"; } > \"$record.partial\" &&\n"
        "  mv \"$record.partial\" \"$record\"\n";
    WriteRecordingScript("bin/recorder");
    WriteFile("data/applications/velmora-recorder.desktop",
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Recorder\n"
              "Exec=" +
                  Path("bin/recorder") +
                  " %f\n"
                  "MimeType=text/plain;\n",
              0644);
    WriteFile("config/mimeapps.list",
              "[Default Applications]\n"
              "text/plain=velmora-recorder.desktop\n",
              0644);
    // The system's MIME database, to tell types apart, but none of the system's applications.
    MakeSymlink("system/mime", "/usr/share/mime");

    setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
    setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
    // Set rather than cleared, because unset variables fall back to the system's own folders, such
    // as /usr/share.
    setenv("XDG_DATA_DIRS", Path("system").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", Path("system").c_str(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");
    setenv("GIO_USE_VFS", "local", 1);
    // No session bus: nothing of the test run reaches the user's desktop.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + Path("no-bus")).c_str(), 1);
}

void DesktopEnvironment::WriteFile(const std::string& relative, const std::string& content,
                                   unsigned mode) const {
    folder_.Write(relative, content);
    // Comes after the writing, so that a file can have content and still end with mode 0000.
    folder_.SetMode(relative, mode);
}

void DesktopEnvironment::WriteRecordingScript(const std::string& relative, unsigned mode) const {
    WriteFile(relative, recorderScript_, mode);
}

void DesktopEnvironment::MakeFolder(const std::string& relative) const {
    folder_.MakeFolder(relative);
}

void DesktopEnvironment::MakeSymlink(const std::string& relative, const std::string& target) const {
    folder_.MakeSymlink(relative, target);
}

bool DesktopEnvironment::Exists(const std::string& relative) const {
    return folder_.Exists(relative);
}

void DesktopEnvironment::ForgetRecord() const {
    std::error_code ignored;
    fs::remove(Path("record"), ignored);
}

std::optional<Record> DesktopEnvironment::WaitForRecord(std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A limit of zero or less gives nothing without looking. The steady clock keeps the limit true
    // when the system time is changed.
    while (std::chrono::steady_clock::now() < deadline) {
        if (const auto text = ReadWhole(Path("record"))) {
            return ParseRecord(*text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

}  // namespace run::testing
