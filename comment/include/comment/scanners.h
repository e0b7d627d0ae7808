// The comment scanners: each copies the comments of one source file into a text file, through a
// small state machine that sees the source once, character by character, as a Windows text file
// (CR LF is one newline, a lone CR is an ordinary character, Ctrl-Z ends the input) and writes
// every newline as CR LF, so the extract has the same bytes on every platform.
//
// The scanners know nothing of windows or consoles: paths, the append option and a StripHost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "comment/strip_host.h"
#include "velmora/result_file.h"

namespace comment {

// Result of a scanner: the number of characters read from the source (a CR LF pair counts
// once) when the scan ran, or one of the failures below. Counts are 64-bit, so sources larger
// than 2 GB are read whole.
using ScanResult = std::int64_t;

inline constexpr ScanResult kSourceNotOpened = -1;
inline constexpr ScanResult kDestinationNotOpened = -2;
// Source and destination name the same file (through a link or another spelling too).
inline constexpr ScanResult kSameFile = -3;
inline constexpr ScanResult kReadFailed = -4;
inline constexpr ScanResult kWriteFailed = -5;

inline constexpr const char* kErrorTitle = "Error";
inline constexpr const char* kAppendNotice = "APPEND !";
inline constexpr const char* kSourceNotOpenedText =
    "There was a problem while opening\nthe source file !";
inline constexpr const char* kDestinationNotOpenedText =
    "There was a problem while opening\nthe destination file !";
inline constexpr const char* kSameFileText = "The source and the destination\nare the same file !";
inline constexpr const char* kReadFailedText =
    "There was a problem while reading\nthe source file !";
inline constexpr const char* kWriteFailedText =
    "There was a problem while writing\nthe destination file !";

// Every scanner: the source is opened first; the destination is then replaced (append false:
// created, or its content given up once the scan succeeded) or added to (append true: created
// when missing). On a failure the destination keeps what it held before.
using Scanner = ScanResult (*)(const std::string& sourcePath, const std::string& destinationPath,
                               bool append, StripHost& host);

// Block comments /* ... */. With append, shows the notice "APPEND !" first.
ScanResult StripC(const std::string& sourcePath, const std::string& destinationPath, bool append,
                  StripHost& host);
// Block comments and line comments // ... to the end of the line.
ScanResult StripCpp(const std::string& sourcePath, const std::string& destinationPath, bool append,
                    StripHost& host);
// Visual Basic comments: from an apostrophe, or from REM and a blank, to the end of the line.
ScanResult StripBasic(const std::string& sourcePath, const std::string& destinationPath,
                      bool append, StripHost& host);
// From an exclamation mark inside a tag to the end of that tag.
ScanResult StripHtml(const std::string& sourcePath, const std::string& destinationPath, bool append,
                     StripHost& host);

// The scanner for the extension of the path (the text after its last dot, compared whole and
// ignoring ASCII case): c, cpp, frm, cls, htm; nullptr for anything else.
Scanner FindScanner(std::string_view sourcePath);

// The languages that have a scanner, and the one of a path's extension (as FindScanner).
enum class Language { C, Cpp, Basic, Html };
std::optional<Language> FindLanguage(std::string_view sourcePath);

struct ScanOptions {
    bool append = false;
    // Each comment preceded by "PATH:LINE: ": the source's path as given and the line where
    // the comment starts (CR LF and LF end a line, a lone CR does not). Without it the extract
    // is the same to the byte.
    bool lineLabels = false;
    // StripC's "APPEND !" when appending; off for the further sources of one run, which append
    // only because they follow the first.
    bool appendNotice = true;
    // 0 or more: the extract goes straight to this descriptor (standard output), and the
    // destination path is not used. Nothing written there can be taken back on a failure.
    int destinationFd = -1;
    // The descriptor is a terminal: each line of the extract goes through EscapeForTerminal,
    // its CR LF kept, so that no comment can send the terminal a control.
    bool escapeForTerminal = false;
    // Set: the result file of a run over several sources, opened by the first scan that gets
    // that far (replacing or appending as `runAppends` says) and then shared by the later ones,
    // so that the destination takes the whole run's extract at once. A scan adds its extract
    // to it and, when it fails, cuts it back to where it began; the caller commits it.
    std::optional<velmora::ResultFile>* runResult = nullptr;
    bool runAppends = false;
};

// The scanner of the language with options: the same frame, notice and results as StripC,
// StripCpp, StripBasic and StripHtml, which are this with only the append option.
ScanResult ScanComments(Language language, const std::string& sourcePath,
                        const std::string& destinationPath, const ScanOptions& options,
                        StripHost& host);

// The extensions that have a scanner, for messages: "c, cpp, frm, cls, htm".
std::string SupportedExtensions();

// Runs the scanner for the source's extension; with none, does nothing at all (no file opened,
// no message, no progress).
void StripComments(const std::string& sourcePath, const std::string& destinationPath, bool append,
                   StripHost& host);

}  // namespace comment
