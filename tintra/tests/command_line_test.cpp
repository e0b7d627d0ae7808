/*
 * Exercises the command line from arguments to output, messages and exit status, without a real
 * desktop. Most tests walk a table of cases through RunWith, which captures both streams, and
 * compare the texts exactly. GivenDesktop supplies the clipboard and the pick and counts the
 * requests, so the tests can also prove when the desktop must not be touched. The last test goes
 * through ProgramTool instead, to cover output that cannot be written.
 */
#include "tintra/command_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>

#include "velmora/testing/console_capture.h"

namespace tintra {
namespace {

// A desktop with a given clipboard and a given answer to a pick; it counts what it was asked.
class GivenDesktop final : public DesktopColors {
  public:
    std::optional<std::string> ClipboardText() override {
        ++asked;
        return clipboard;
    }
    PickResult PickFromScreen() override {
        ++asked;
        return pick;
    }
    // Left empty, it stands for a clipboard that could not be reached; an empty string is a
    // clipboard without usable text.
    std::optional<std::string> clipboard;
    PickResult pick;
    // Counts both kinds of request together, so a value of 1 also proves that a paste did not pick
    // as well, and the reverse.
    int asked = 0;
};

// Returns the captured run, with its status, out and err for the tests to compare.
auto RunWith(const std::vector<std::string>& arguments, DesktopColors& desktop) {
    return velmora::testing::CaptureConsole([&](std::ostream& out, std::ostream& err) {
        return RunCommandLine(arguments, out, err, desktop);
    });
}

// The forms that take their colour from the arguments never ask the desktop.
auto RunWith(const std::vector<std::string>& arguments) {
    // Every run through this overload also checks that the desktop was left alone, including those
    // that end in a usage error or print help.
    GivenDesktop desktop;
    auto run = RunWith(arguments, desktop);
    EXPECT_EQ(desktop.asked, 0);
    return run;
}

TEST(TintraCommandLine, PrintsTheColourInTheFormAskedFor) {
    struct Case {
        std::vector<std::string> arguments;
        const char* out;
    };
    // Some values exercise the arithmetic. "#f80" doubles its digits, so 8 becomes 0x88 = 136.
    // Grey 128 has a lightness of 25600 / 510, about 50.2, printed as 50%. For (0, 128, 255) the
    // hue is (-7680 + 61200) / 255, about 209.9, printed as 210.
    const Case cases[] = {
        {{"255", "128", "0"}, "#FF8000\n255 128   0\n"},
        {{"0", "0", "0"}, "#000000\n  0   0   0\n"},
        {{"10", "11", "12"}, "#0A0B0C\n 10  11  12\n"},
        {{"255", "255", "255"}, "#FFFFFF\n255 255 255\n"},
        {{"007", "0", "00"}, "#070000\n  7   0   0\n"},      // leading zeros are still decimal
        {{"--", "0", "-0", "5"}, "#000005\n  0   0   5\n"},  // minus zero is zero
        {{"#FF8000"}, "#FF8000\n255 128   0\n"},
        {{"ff8000"}, "#FF8000\n255 128   0\n"},
        {{"#f80"}, "#FF8800\n255 136   0\n"},
        {{"--format=hex", "255", "128", "0"}, "#FF8000\n"},
        {{"--format", "rgb", "#0a0B0c"}, " 10  11  12\n"},
        {{"--format=css", "#FF8000"}, "rgb(255 128 0)\n"},
        {{"#FF8000", "--format=hsl"}, "hsl(30 100% 50%)\n"},
        {{"--format=hsl", "128", "128", "128"}, "hsl(0 0% 50%)\n"},
        {{"--format=all", "0", "128", "255"},
         "#0080FF\n  0 128 255\nrgb(0 128 255)\nhsl(210 100% 50%)\n"},
        {{"--format=hex", "--format=css", "#000"}, "rgb(0 0 0)\n"},  // the last one counts
    };
    for (const auto& c : cases) {
        const auto run = RunWith(c.arguments);
        // Streams the expected output so that a failure shows which row of the table it came from.
        EXPECT_EQ(run.status, ExitStatus::Printed) << c.out;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST(TintraCommandLine, RejectsBadComponentsCodesAndFormsAsUsageErrors) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // Several rows mark a border: "-5" without "--" is an unknown option, but after "--" a
    // component out of range. The 23-digit number is too large for the parser, yet must be
    // reported as out of range and not as a non-number. The rows with an escape character expect
    // it spelled out as \x1b in the message, so that it does not reach the terminal raw.
    const Case cases[] = {
        {{"256", "0", "0"}, "tintra: red component 256 is outside 0 to 255\n"},
        {{"--", "0", "-1", "0"}, "tintra: green component -1 is outside 0 to 255\n"},
        {{"--", "-5", "0", "0"}, "tintra: red component -5 is outside 0 to 255\n"},
        {{"-5", "0", "0"}, "tintra: unknown option '-5'\n"},
        {{"0", "0", "99999999999999999999999"},
         "tintra: blue component 99999999999999999999999 is outside 0 to 255\n"},
        {{"x", "0", "0"}, "tintra: red component 'x' is not a decimal number\n"},
        {{"0", "", "0"}, "tintra: green component '' is not a decimal number\n"},
        {{"0", "0", "0x10"}, "tintra: blue component '0x10' is not a decimal number\n"},
        {{"+5", "0", "0"}, "tintra: red component '+5' is not a decimal number\n"},
        {{" 5", "0", "0"}, "tintra: red component ' 5' is not a decimal number\n"},
        {{"5 ", "0", "0"}, "tintra: red component '5 ' is not a decimal number\n"},
        {{"1.5", "0", "0"}, "tintra: red component '1.5' is not a decimal number\n"},
        {{"-", "0", "0"}, "tintra: red component '-' is not a decimal number\n"},
        {{"\x1b[2J", "0", "0"}, "tintra: red component '\\x1b[2J' is not a decimal number\n"},
        {{"1", "2"},
         "tintra: expected three components, red, green and blue, or one colour code (got 2)\n"},
        {{"1", "2", "3", "4"},
         "tintra: expected three components, red, green and blue, or one colour code (got 4)\n"},
        {{"--", "1", "2", "3", "4"},
         "tintra: expected three components, red, green and blue, or one colour code (got 4)\n"},
        {{},
         "tintra: expected three components, red, green and blue, or one colour code (got 0)\n"},
        {{"--bogus"}, "tintra: unknown option '--bogus'\n"},
        {{"#FF800"}, "tintra: '#FF800' is not a colour code (#RRGGBB, RRGGBB or #RGB)\n"},
        {{"F80"}, "tintra: 'F80' is not a colour code (#RRGGBB, RRGGBB or #RGB)\n"},
        {{"255"}, "tintra: '255' is not a colour code (#RRGGBB, RRGGBB or #RGB)\n"},
        {{"#GG0000"}, "tintra: '#GG0000' is not a colour code (#RRGGBB, RRGGBB or #RGB)\n"},
        {{"0xFF8000"}, "tintra: '0xFF8000' is not a colour code (#RRGGBB, RRGGBB or #RGB)\n"},
        {{"#\x1b[2J"}, "tintra: '#\\x1b[2J' is not a colour code (#RRGGBB, RRGGBB or #RGB)\n"},
        {{"--format=HEX", "#FF8000"},
         "tintra: 'HEX' is not a FORM for '--format' (use hex, rgb, css, hsl or all)\n"},
        {{"--format", "#FF8000"},  // the code is taken as the form
         "tintra: '#FF8000' is not a FORM for '--format' (use hex, rgb, css, hsl or all)\n"},
        {{"--format"}, "tintra: option '--format' needs a value FORM\n"},
    };
    for (const auto& c : cases) {
        const auto run = RunWith(c.arguments);
        EXPECT_EQ(run.status, ExitStatus::UsageError) << c.message;
        // A refused command line must leave standard output empty, so that a script reading it
        // gets no half result.
        EXPECT_EQ(run.out, "") << c.message;
        // The hint line follows each usage error and is added here once, not in each row.
        EXPECT_EQ(run.err, std::string(c.message) + "Try 'tintra --help'.\n");
    }
}

TEST(TintraCommandLine, HelpAndVersionGoToStandardOutput) {
    const auto help = RunWith({"--help"});
    EXPECT_EQ(help.status, ExitStatus::Printed);
    // rfind with a start position of 0 can only match at the very beginning, so this is a test for
    // a prefix: the usage lines must open the help.
    EXPECT_EQ(help.out.rfind("usage: tintra [--format=FORM] RED GREEN BLUE\n"
                             "       tintra [--format=FORM] CODE\n"
                             "       tintra [--format=FORM] --paste\n"
                             "       tintra [--format=FORM] --pick\n"
                             "       tintra --help | --version\n",
                             0),
              0u);
    EXPECT_NE(help.out.find("--format=FORM"), std::string::npos);
    EXPECT_NE(help.out.find("tintra -- -5 0 0"), std::string::npos);
    EXPECT_EQ(help.err, "");
    // A single operand "1" would be a usage error by itself; asking for the version is answered
    // before the operands are judged.
    const auto version = RunWith({"1", "-V"});
    EXPECT_EQ(version.status, ExitStatus::Printed);
    EXPECT_EQ(version.out, "tintra 1.0 (Velmora collection)\n");
    EXPECT_EQ(version.err, "");
}

TEST(TintraCommandLine, PasteReadsTheClipboardsTextAsAColour) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> clipboard;
        ExitStatus status;
        const char* out;
        const char* err;
    };
    // The rows cover the kinds of text ParseColorText reads: a code, rgb with commas, hsl, and
    // bare numbers with blanks around. hsl(120 100% 25%) has a green of 127.5, which rounds up to
    // 128, or 80 in hex. A component of 256 and a colour name are refused.
    const Case cases[] = {
        {{"--paste"}, "#ff8000", ExitStatus::Printed, "#FF8000\n255 128   0\n", ""},
        {{"--paste", "--format=hsl"},
         " rgb(255, 128, 0)\n",
         ExitStatus::Printed,
         "hsl(30 100% 50%)\n",
         ""},
        {{"--format=hex", "--paste"}, "hsl(120 100% 25%)", ExitStatus::Printed, "#008000\n", ""},
        {{"--paste", "--format=css"}, "\t 10  11  12", ExitStatus::Printed, "rgb(10 11 12)\n", ""},
        {{"--paste"},
         "rgb(256 0 0)",
         ExitStatus::NoColor,
         "",
         "tintra: the clipboard holds no colour code\n"},
        {{"--paste"},
         "red",
         ExitStatus::NoColor,
         "",
         "tintra: the clipboard holds no colour code\n"},
        {{"--paste"}, "", ExitStatus::NoColor, "", "tintra: the clipboard holds no colour code\n"},
        // No display: the desktop has said so, nothing more is added.
        {{"--paste"}, std::nullopt, ExitStatus::NoColor, "", ""},
    };
    for (const auto& c : cases) {
        // value_or is needed because the last row has no clipboard text to show in the trace.
        SCOPED_TRACE(c.clipboard.value_or("(no display)"));
        GivenDesktop desktop;
        desktop.clipboard = c.clipboard;
        const auto run = RunWith(c.arguments, desktop);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        // One request exactly: the clipboard is read a single time, and a text without a colour
        // does not fall back to picking from the screen.
        EXPECT_EQ(desktop.asked, 1);
    }
}

TEST(TintraCommandLine, PickPrintsThePickedColourOrSaysWhyThereIsNone) {
    using Status = PickResult::Status;
    struct Case {
        std::vector<std::string> arguments;
        PickResult pick;
        ExitStatus status;
        const char* out;
        const char* err;
    };
    // Black is among the picked colours because its components are all 0, like those of the rows
    // without a pick; only the status may tell them apart. NoDisplay expects no message at all,
    // whereas the other failures each have their own.
    const Case cases[] = {
        {{"--pick"},
         {Status::Picked, {51, 102, 153}},
         ExitStatus::Printed,
         "#336699\n 51 102 153\n",
         ""},
        {{"--pick", "--format=all"},
         {Status::Picked, {0, 0, 0}},
         ExitStatus::Printed,
         "#000000\n  0   0   0\nrgb(0 0 0)\nhsl(0 0% 0%)\n",
         ""},
        {{"--pick"},
         {Status::Cancelled, {}},
         ExitStatus::NoColor,
         "",
         "tintra: no colour picked\n"},
        {{"--pick"},
         {Status::Unavailable, {}},
         ExitStatus::NoColor,
         "",
         "tintra: picking a colour from the screen is not available here\n"},
        {{"--pick"},
         {Status::Unreadable, {}},
         ExitStatus::NoColor,
         "",
         "tintra: the colour under the pointer could not be read from the screen\n"},
        {{"--pick"}, {Status::NoDisplay, {}}, ExitStatus::NoColor, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        GivenDesktop desktop;
        desktop.pick = c.pick;
        const auto run = RunWith(c.arguments, desktop);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        // A failed pick is not tried again.
        EXPECT_EQ(desktop.asked, 1);
    }
}

TEST(TintraCommandLine, PasteAndPickTakeNothingElseAndNotEachOther) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // The rows put the options before and after the operands, as neither order may get round the
    // check. "--paste=yes" is refused already by the parser.
    const Case cases[] = {
        {{"--paste", "--pick"}, "tintra: --paste and --pick cannot go together\n"},
        {{"--paste", "#FF8000"}, "tintra: --paste takes no components or colour code\n"},
        {{"1", "2", "3", "--pick"}, "tintra: --pick takes no components or colour code\n"},
        {{"--paste=yes"}, "tintra: option '--paste' takes no value\n"},
    };
    for (const auto& c : cases) {
        GivenDesktop desktop;
        // The clipboard holds a valid colour, so a run that read it in spite of the bad arguments
        // would have something to print.
        desktop.clipboard = "#FF8000";
        const auto run = RunWith(c.arguments, desktop);
        EXPECT_EQ(run.status, ExitStatus::UsageError) << c.message;
        EXPECT_EQ(run.err, std::string(c.message) + "Try 'tintra --help'.\n");
        // The usage checks must come before the desktop is asked; otherwise a mistyped command
        // could start a pick on the user's screen.
        EXPECT_EQ(desktop.asked, 0) << c.message;
    }
}

// A result that never reached standard output (a full disk, a closed pipe) is no success of
// the program.
TEST(TintraCommandLine, AColourThatCannotBeWrittenIsAFailure) {
    // Covers each way to a printed colour that needs no pick: components, a code and the
    // clipboard.
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"255", "128", "0"}, {"#FF8000"}, {"--paste"}}) {
        std::istringstream in;
        // A stream without a buffer is bad from the start, so every write to it fails, as on a
        // full disk.
        std::ostream unwritable(nullptr);
        std::ostringstream err;
        GivenDesktop desktop;
        desktop.clipboard = "#FF8000";
        const velmora::ConsoleStreams streams(in, unwritable, err);
        // RunCommandLine returns Printed without looking at the stream, so the failure shows only
        // through RunToolCommandLine, which has to turn that status into OutputFailed.
        EXPECT_EQ(velmora::RunToolCommandLine(ProgramTool(desktop), arguments, streams),
                  static_cast<int>(ExitStatus::OutputFailed))
            << arguments.front();
        // The message must be the only text on the error stream, with the system's wording for
        // EIO.
        EXPECT_EQ(err.str(), "tintra: standard output: " + std::string(std::strerror(EIO)) + "\n");
    }
}

}  // namespace
}  // namespace tintra
