/*
 * Runs ordix's command line on streams in memory and checks the status, the output and the error
 * text together. All tests but the last go through RunWith and so see RunCommandLine alone; the
 * last one runs the whole tool, because the check that the output was written lies outside
 * RunCommandLine.
 */
#include "ordix/command_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "velmora/testing/console_capture.h"

namespace ordix {
namespace {

// The lambda picks the overload that takes two streams, since the bare name RunCommandLine stands
// for two functions.
auto RunWith(const std::vector<std::string>& arguments) {
    return velmora::testing::CaptureConsole(
        [&](std::ostream& out, std::ostream& err) { return RunCommandLine(arguments, out, err); });
}

TEST(OrdixCommandLine, PrintsTheCodesOfTheTextInTheFormAskedFor) {
    struct Case {
        std::vector<std::string> arguments;
        const char* out;
    };
    // In the signed form a byte from 0x80 up has 256 taken off: 0xC3 is 195 and gives -61, 0xA9 is
    // 169 and gives -87. Code points have at least four digits, so A is U+0041, while the four
    // bytes F0 9F 98 80 give the five digits of U+1F600. A blank follows every code, hence the one
    // before the line end.
    const Case cases[] = {
        {{"AB"}, "65 66 \n"},
        {{"a b"}, "97 32 98 \n"},
        {{"\xc3\xa9"}, "-61 -87 \n"},
        {{"--", "-5"}, "45 53 \n"},  // a text that starts with a dash follows --
        {{"-"}, "45 \n"},            // a lone dash is a text
        {{""}, ""},                  // nothing, as the dialog shows nothing new
        {{"--", "--help"}, "45 45 104 101 108 112 \n"},
        {{"--", "--grab"}, "45 45 103 114 97 98 \n"},
        {{"--", "--"}, "45 45 \n"},
        {{"--", ""}, ""},
        {{"--hex", "AB\xE9"}, "41 42 E9 \n"},
        {{"--hex", "\x0a\xff"}, "0A FF \n"},
        {{"--unsigned", "AB\xE9"}, "65 66 233 \n"},
        {{"--unsigned", "\x80\x7f"}, "128 127 \n"},
        {{"--codepoints", "A\xC3\xA9\xE2\x82\xAC"}, "U+0041 U+00E9 U+20AC \n"},
        {{"--codepoints", "\xF0\x9F\x98\x80"}, "U+1F600 \n"},
        {{"--hex", "--hex", "A"}, "41 \n"},  // one form, twice
        {{"x", "--hex"}, "78 \n"},           // options may follow the text
        {{"--hex", "--", "-x"}, "2D 78 \n"},
        {{"--codepoints", "--", "--hex"}, "U+002D U+002D U+0068 U+0065 U+0078 \n"},
        {{"--hex", ""}, ""},
        {{"--codepoints", ""}, ""},
        {{"--hex", "\xff\xfe"}, "FF FE \n"},  // any bytes but for --codepoints
    };
    for (const auto& c : cases) {
        const auto run = RunWith(c.arguments);
        EXPECT_EQ(run.status, ExitStatus::Printed) << c.out;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST(OrdixCommandLine, TakesATextLongerThanTheInputBox) {
    const auto run = RunWith({std::string(1000, 'A')});
    EXPECT_EQ(run.status, ExitStatus::Printed);
    // Each A is printed as "65 ", three characters, so 1000 of them make 3000 and the line end
    // makes 3001.
    EXPECT_EQ(run.out.size(), 3001u);
}

TEST(OrdixCommandLine, RefusesAnythingButOneText) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // The first "--" is no operand, so alone it leaves 0 texts; without it "-5" is read as an
    // option, not as a text.
    const Case cases[] = {
        {{}, "ordix: expected one TEXT, got 0 (quote a text that holds blanks)\n"},
        {{"a", "b"}, "ordix: expected one TEXT, got 2 (quote a text that holds blanks)\n"},
        {{"--"}, "ordix: expected one TEXT, got 0 (quote a text that holds blanks)\n"},
        {{"--", "a", "b"}, "ordix: expected one TEXT, got 2 (quote a text that holds blanks)\n"},
        {{"-5"}, "ordix: unknown option '-5'\n"},
        {{"--version=2"}, "ordix: option '--version' takes no value\n"},
        {{"--hex", "--unsigned", "A"},
         "ordix: --hex, --unsigned and --codepoints exclude each other\n"},
        {{"--codepoints", "--hex", "A"},
         "ordix: --hex, --unsigned and --codepoints exclude each other\n"},
        {{"--hex=1", "A"}, "ordix: option '--hex' takes no value\n"},
        {{"--hex"}, "ordix: expected one TEXT, got 0 (quote a text that holds blanks)\n"},
    };
    for (const auto& c : cases) {
        const auto run = RunWith(c.arguments);
        EXPECT_EQ(run.status, ExitStatus::UsageError) << c.message;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string(c.message) + "Try 'ordix --help'.\n");
    }
}

TEST(OrdixCommandLine, CodePointsOfInvalidUtf8SayWhere) {
    struct Case {
        std::string text;
        const char* message;
    };
    // The offset counts bytes and names the start of the bad sequence. In C3 A9 C3 the first two
    // bytes form a character and the C3 at 2 lacks its second byte. ED A0 80 would decode to the
    // surrogate U+D800, which UTF-8 excludes, so it is refused at its first byte, offset 1.
    const Case cases[] = {
        {"\xE9", "ordix: TEXT is not valid UTF-8 at byte offset 0 (0xE9)\n"},
        {"caf\xE9", "ordix: TEXT is not valid UTF-8 at byte offset 3 (0xE9)\n"},
        {"\xC3\xA9\xC3", "ordix: TEXT is not valid UTF-8 at byte offset 2 (0xC3)\n"},
        {"a\xED\xA0\x80", "ordix: TEXT is not valid UTF-8 at byte offset 1 (0xED)\n"},
    };
    for (const auto& c : cases) {
        const auto run = RunWith({"--codepoints", c.text});
        EXPECT_EQ(run.status, ExitStatus::InvalidText) << c.message;
        EXPECT_EQ(run.out, "");
        // Unlike a usage error, this message is not followed by the hint to --help.
        EXPECT_EQ(run.err, c.message);
    }
}

TEST(OrdixCommandLine, HelpAndVersionGoToStandardOutput) {
    for (const char* option : {"--help", "-h"}) {
        const auto run = RunWith({option});
        EXPECT_EQ(run.status, ExitStatus::Printed);
        // Searching backwards from position 0 can match only at the start, so this requires the
        // help to begin with the usage lines and leaves the rest open.
        EXPECT_EQ(run.out.rfind("usage: ordix [--hex | --unsigned | --codepoints] TEXT\n"
                                "       ordix [--hex | --unsigned | --codepoints] -- TEXT\n"
                                "       ordix --help | --version\n",
                                0),
                  0u);
        // The line break is the one in the declaration's exit status text, so wrapping that text
        // differently means changing it here too.
        EXPECT_NE(run.out.find("Exit status: 0 printed, 1 TEXT is not UTF-8 (with --codepoints) or "
                               "standard output could not be\nwritten, 2 usage error."),
                  std::string::npos);
        EXPECT_NE(run.out.find("--codepoints"), std::string::npos);
        EXPECT_EQ(run.err, "");
    }
    for (const char* option : {"--version", "-V"}) {
        const auto run = RunWith({option});
        EXPECT_EQ(run.status, ExitStatus::Printed);
        EXPECT_EQ(run.out, "ordix 1.0 (Velmora collection)\n");
        EXPECT_EQ(run.err, "");
    }
}

// Codes that never reached standard output (a full disk, a closed pipe) are no success of the
// program.
TEST(OrdixCommandLine, CodesThatCannotBeWrittenAreAFailure) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"abc"}, {"--hex", "abc"}}) {
        std::istringstream in;
        // A stream without a buffer has its badbit set from the start, so every write to it is
        // lost. PrintCodes still returns Printed; RunToolCommandLine is what turns that into
        // OutputFailed.
        std::ostream unwritable(nullptr);
        std::ostringstream err;
        const velmora::ConsoleStreams streams(in, unwritable, err);
        EXPECT_EQ(velmora::RunToolCommandLine(ProgramTool(), arguments, streams),
                  static_cast<int>(ExitStatus::OutputFailed));
        // OutputFailed and InvalidText are both 1, so the message is what tells them apart. Its
        // reason comes from strerror because the wording depends on the system.
        EXPECT_EQ(err.str(), "ordix: standard output: " + std::string(std::strerror(EIO)) + "\n");
    }
}

}  // namespace
}  // namespace ordix
