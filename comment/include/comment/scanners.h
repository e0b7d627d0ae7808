// The comment scanners: each copies the comments of one source file into a text file, through a
// small state machine that sees the source once, character by character, as a Windows text file
// (CR LF is one newline, a lone CR is an ordinary character, Ctrl-Z ends the input) and writes
// every newline as CR LF, so the extract has the same bytes on every platform.
//
// A scanner reads a source and writes into a sink; ExtractComments (extraction.h) is the one
// run that opens the files around it, for the dialog and the command line alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "comment/languages.h"

namespace comment {

// Result of a scan: the number of characters read from the source (a CR LF pair counts once)
// when the scan ran, or one of the failures below. Counts are 64-bit, so sources larger than
// 2 GB are read whole.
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

}  // namespace comment
