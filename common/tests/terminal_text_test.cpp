#include "velmora/terminal_text.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(EscapeForTerminal, WritesControlsAndBrokenUtf8AsEscapes) {
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    // A hex escape in a literal takes every hex digit that follows, so "\x9b" and "b" are separate
    // pieces that the compiler joins. Backslashes aren't doubled: a typed \x1b and a real ESC byte
    // give the same output, so the original can't be recovered from it.
    const Case cases[] = {
        {"plain text", "Velmora 1.0 (C) 2024", "Velmora 1.0 (C) 2024"},
        {"backslashes stay", "C:\\Windows\\x1b", "C:\\Windows\\x1b"},
        {"escape sequence", "\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"newline, carriage return, tab", "a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"C1 control CSI as UTF-8",
         "a\xc2\x9b"
         "31m",
         "a\\u009b31m"},
        {"C1 range ends", "\xc2\x80\xc2\x9f\xc2\xa0", "\\u0080\\u009f\xc2\xa0"},
        {"raw byte 0x9B",
         "a\x9b"
         "b",
         "a\\x9bb"},
        {"valid multibyte kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"overlong three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"encoded surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"truncated sequence at the end", "ok\xe2\x82", "ok\\xe2\\x82"},
        {"lead byte before ASCII",
         "\xe2"
         "A",
         "\\xe2A"},
        {"right-to-left override turns a name round",
         "report\xe2\x80\xae"
         "fdp.exe",
         "report\\u202efdp.exe"},
        {"isolates and marks", "\xe2\x81\xa6\xe2\x81\xa9\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c",
         "\\u2066\\u2069\\u200e\\u200f\\u061c"},
        {"embeddings and their neighbours",
         "\xe2\x80\xa9\xe2\x80\xaa\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
         "\xe2\x80\xa9\\u202a\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeForTerminal(c.in), c.out) << c.what;
    }
}

}  // namespace
}  // namespace velmora
