/*
 * Checks the quoting of words for a shell against a fixed table, against what bash reads back, and
 * against bash's own printf quoting. The table pins the exact spelling of bare words, '...' and
 * $'...'. WordsOfEveryByte feeds both comparisons with bash, and results are matched to words by
 * index, so the lists must keep the same order and length.
 */
#include "velmora/shell_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velmora/terminal_text.h"
#include "velmora/testing/shell_read_back.h"

namespace velmora {
namespace {

TEST(QuoteForShell, QuotesOnlyWhatAShellWouldChange) {
    const struct {
        std::string word;
        // Matters for a word such as LANG=C, which a shell would take for an assignment in the
        // command's place. As an argument, --icon=a,b:c@d%e+f keeps its equals sign unquoted.
        bool isCommandName;
        std::string quoted;
    } cases[] = {
        {"/usr/bin/gnome-text-editor", true, "/usr/bin/gnome-text-editor"},
        {"-n.txt", false, "-n.txt"},
        {"--icon=a,b:c@d%e+f", false, "--icon=a,b:c@d%e+f"},
        {"LANG=C", true, "'LANG=C'"},
        {"", false, "''"},
        {"a b", false, "'a b'"},
        {"it's", false, "'it'\\''s'"},
        {"''", false, "''\\'''\\'''"},
        {"say \"hi\"", false, "'say \"hi\"'"},
        {"$(touch x)`y`", false, "'$(touch x)`y`'"},
        {"~user", false, "'~user'"},
        {"#comment", false, "'#comment'"},
        {"*.txt", false, "'*.txt'"},
        {"a;b&c|d", false, "'a;b&c|d'"},
        {"{a,b}", false, "'{a,b}'"},
        {"back\\slash", false, "'back\\slash'"},
        {"caf\xc3\xa9", false, "'caf\xc3\xa9'"},
        // What a terminal would act on goes into $'...', and the whole word with it.
        {"two\nlines", false, "$'two\\nlines'"},
        {"\a\b\x1b\f\n\r\t\v", false, "$'\\a\\b\\E\\f\\n\\r\\t\\v'"},
        {"\x01\x1f\x7f", false, "$'\\001\\037\\177'"},
        {"it's\n", false, "$'it\\'s\\n'"},
        {"back\\slash\t", false, "$'back\\\\slash\\t'"},
        {"a b\n$HOME `x` \"q\"", false, "$'a b\\n$HOME `x` \"q\"'"},
        {"caf\xc3\xa9\n", false, "$'caf\xc3\xa9\\n'"},
        {"latin1 caf\xe9", false, "$'latin1 caf\\351'"},
        {"\xc3", false, "$'\\303'"},
        {"C1 \xc2\x9b", false, "$'C1 \\302\\233'"},
        {"report\xe2\x80\xae"
         "fdp.exe",
         false, "$'report\\342\\200\\256fdp.exe'"},
        {"cmd\n", true, "$'cmd\\n'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteForShell(c.word, c.isCommandName), c.quoted) << EscapeForTerminal(c.word);
        // The quoted form has to pass through the terminal escaping unchanged, or the command
        // shown would differ from the one to be pasted.
        EXPECT_EQ(EscapeForTerminal(c.quoted), c.quoted) << "the terminal escaping changes it";
    }
    // The same word appears twice because its place decides: A=b is quoted as the command name and
    // bare as an argument.
    EXPECT_EQ(ShellCommandLine({"A=b", "A=b", "x y", "a\tb"}), "'A=b' A=b 'x y' $'a\\tb'");
}

// Every byte that an argument can hold, alone and between others, and the characters made of
// several bytes that a terminal acts on.
std::vector<std::string> WordsOfEveryByte() {
    std::vector<std::string> words;
    // Starts at 1 because a NUL byte ends an argument and cannot be part of one.
    for (int byte = 1; byte <= 255; ++byte) {
        const char character = static_cast<char>(byte);
        words.push_back(std::string(1, character));
        words.push_back("a" + std::string(1, character) + "b c");
    }
    // Among these, \xe2\x82 is a sequence cut short and \xed\xa0\x80 encodes a surrogate, so
    // neither is valid UTF-8, although each begins like a character of several bytes.
    words.insert(words.end(), {"\xc2\x80", "\xc2\x9f\xc2\xa0", "caf\xc3\xa9\x1b[0m", "\xe2\x80\xae",
                               "\xf0\x9f\x98\x80\n", "\xe2\x82", "\xed\xa0\x80"});
    return words;
}

TEST(QuoteForShell, BashReadsEveryByteBackUnchanged) {
    const std::vector<std::string> words = WordsOfEveryByte();
    std::vector<std::string> quoted;
    std::vector<std::string> commandNames;
    for (const auto& word : words) {
        quoted.push_back(QuoteForShell(word));
        commandNames.push_back(QuoteForShell(word, true));
    }
    const auto readBack = testing::WordsBashReads(quoted);
    const auto readBackAsNames = testing::WordsBashReads(commandNames);
    // The sizes are asserted before the loop indexes both lists with the positions of words.
    ASSERT_EQ(readBack.size(), words.size());
    ASSERT_EQ(readBackAsNames.size(), words.size());
    for (std::size_t index = 0; index < words.size(); ++index) {
        SCOPED_TRACE(EscapeForTerminal(words[index]) + " as " + quoted[index]);
        // A list of exactly one word is expected, so a word that bash splits, expands or drops
        // fails as well as one that it alters.
        EXPECT_EQ(readBack[index], std::vector<std::string>{words[index]});
        EXPECT_EQ(readBackAsNames[index], std::vector<std::string>{words[index]});
        EXPECT_EQ(EscapeForTerminal(quoted[index]), quoted[index]);
    }
}

// The $'...' form is bash's own, but for the bidirectional controls, which bash shows raw.
TEST(QuoteForShell, WritesControlsAsBashsPrintfDoes) {
    std::vector<std::string> words;
    for (const auto& word : WordsOfEveryByte()) {
        if (QuoteForShell(word).starts_with("$'") && word.find("\xe2\x80\xae") == word.npos) {
            words.push_back(word);
        }
    }
    // Guards against a filter that leaves little to compare: 160 byte values, each alone and
    // between letters, make at least 320 words.
    ASSERT_GE(words.size(), 2u * (31 + 1 + 128));  // C0, DEL and every byte that is not UTF-8
    const auto quotedByBash = testing::QuotedByBash(words);
    ASSERT_EQ(quotedByBash.size(), words.size());
    for (std::size_t index = 0; index < words.size(); ++index) {
        EXPECT_EQ(QuoteForShell(words[index]), quotedByBash[index])
            << EscapeForTerminal(words[index]);
    }
}

}  // namespace
}  // namespace velmora
