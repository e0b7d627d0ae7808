/*
 * Tests the command-line layer through one small made-up tool, demo. Most tests are tables: each
 * row's arguments go to the layer with string streams in place of standard output and standard
 * error, and the command line, the exit status and both texts are compared. The spelling of
 * messages and help is thereby fixed to the letter. The tests share one declaration and its
 * handles, and change neither. Separate tables cover the distance and the nearest name that the
 * suggestions for mistyped options are compared against.
 */
#include "velmora/command_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <type_traits>

namespace velmora::cli {
namespace {

// A tool with a flag of each form, a value with choices and a value of free text.
struct Demo {
    // Must stay the first member: members are initialised in the order they are declared, and the
    // handles below come from calls on this one.
    Declaration declaration{
        .program = "demo",
        .summary = "cleans a demo directory",
        .synopses = {"[--type=TYPE] [--dry-run] DIRECTORY"},
        .description = "Without arguments demo opens its dialog.\n",
        .options = {},
        .operands = {{"DIRECTORY", Completion::Directory}},
        .exitStatus = "0 cleaned, 2 usage error.",
    };
    // The order of these calls is the order of the options in the help, which kDemoHelp repeats.
    // The choices are matched exactly and are also listed in the error for a wrong value.
    ValueHandle type =
        declaration.AddValue("type", 't', "TYPE", "the project type: vc, builder or c",
                             Completion::Choices, {"vc", "builder", "c"});
    FlagHandle dryRun = declaration.AddFlag("dry-run", 'n', "delete nothing");
    FlagHandle verbose = declaration.AddFlag("verbose", 'v', "say more");
    // A zero character means no short name, so the help leaves that column blank.
    ValueHandle keyFile =
        declaration.AddValue("key-file", '\0', "FILE", "the key", Completion::File);
};

// Calling this gives the Demo that holds both the declaration and its handles; tests read a parsed
// line with the handles from here.
constexpr auto DemoOptions = DeclaredOnce<Demo>;

const Declaration& DemoDeclaration() {
    return DemoOptions().declaration;
}

// Reading goes through the handles only: an option named by a string, or a flag's value, does
// not compile.
template <typename Handle>
concept ValueReadable = requires(const ParsedCommandLine& parsed, const Handle& option) {
    parsed.Value(option);
};
template <typename Name>
concept NameReadable = requires(const ParsedCommandLine& parsed, const Name& name) {
    parsed.Has(name);
};
// These are checked while compiling: loosening the interface breaks the build rather than a test
// run.
static_assert(ValueReadable<ValueHandle>);
static_assert(!ValueReadable<FlagHandle>);
static_assert(!ValueReadable<const char*>);
static_assert(NameReadable<FlagHandle> && NameReadable<ValueHandle>);
static_assert(!NameReadable<const char*> && !NameReadable<std::string>);
// A handle cannot be made from a bare index, so a number does not pass for an option.
static_assert(!std::is_constructible_v<FlagHandle, std::size_t>);

// What was parsed, in one line: each option as name or name=value, then each operand in [].
std::string Describe(const ParsedCommandLine& parsed) {
    std::string text;
    for (const auto& given : parsed.OptionsGiven()) {
        // An empty value prints as the name alone, so "--key-file=" reads "key-file ". The space
        // follows every option, even the last, which is why expected texts without operands end in
        // one.
        text += (given.value.empty() ? given.name : given.name + "=" + given.value) + " ";
    }
    for (const auto& operand : parsed.Operands()) {
        text += "[" + operand + "]";
    }
    return text;
}

constexpr const char* kTryHelp = "Try 'demo --help'.\n";

TEST(Parse, ReadsArgumentVectorsByTheGnuRules) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string parsed;  // Describe() of the result; empty when the layer refused
        std::string err;
    };
    // In "-nvtbuilder" the letters n and v are flags and t takes a value, so the rest, "builder",
    // belongs to t. In "-nt c" nothing is left after t and the next argument is taken. In "-nxv"
    // the unknown x refuses the whole line, although n before it was good. A value is taken as it
    // stands, so "--key-file -n" makes "-n" the file and does not set dry-run.
    const Case cases[] = {
        {"nothing", {}, "", ""},
        {"operand only", {"dir"}, "[dir]", ""},
        {"long flag", {"--dry-run", "dir"}, "dry-run [dir]", ""},
        {"long with =value", {"--type=c", "dir"}, "type=c [dir]", ""},
        {"long with separate value", {"--type", "builder", "dir"}, "type=builder [dir]", ""},
        {"short flag", {"-n", "dir"}, "dry-run [dir]", ""},
        {"short with attached value", {"-tc", "dir"}, "type=c [dir]", ""},
        {"short with separate value", {"-t", "vc", "dir"}, "type=vc [dir]", ""},
        {"bundled flags", {"-nv", "dir"}, "dry-run verbose [dir]", ""},
        {"bundle ending in a value", {"-nvtbuilder"}, "dry-run verbose type=builder ", ""},
        {"bundle with the value next", {"-nt", "c"}, "dry-run type=c ", ""},
        {"options after operands", {"a", "--dry-run", "b", "-v"}, "dry-run verbose [a][b]", ""},
        {"value may start with a dash", {"--key-file", "-n"}, "key-file=-n ", ""},
        {"empty value", {"--key-file="}, "key-file ", ""},
        {"value holding =", {"--key-file=a=b"}, "key-file=a=b ", ""},
        {"repeated option kept per occurrence",
         {"--key-file=a", "--key-file", "b"},
         "key-file=a key-file=b ",
         ""},
        {"-- ends the options", {"--", "--dry-run", "-n"}, "[--dry-run][-n]", ""},
        {"options before --", {"-n", "--", "-5", "0"}, "dry-run [-5][0]", ""},
        {"second -- is an operand", {"--", "--"}, "[--]", ""},
        {"lone dash is an operand", {"-", "-n"}, "dry-run [-]", ""},
        {"empty operand", {""}, "[]", ""},
        {"unknown long", {"--bogus"}, "", "demo: unknown option '--bogus'\n"},
        {"unknown long with value", {"--bogus=1"}, "", "demo: unknown option '--bogus'\n"},
        {"unknown short", {"-x"}, "", "demo: unknown option '-x'\n"},
        {"unknown short inside a bundle", {"-nxv"}, "", "demo: unknown option '-x'\n"},
        {"negative number looks like options", {"-5", "0", "0"}, "", "demo: unknown option '-5'\n"},
        {"no abbreviations", {"--dry"}, "", "demo: unknown option '--dry'\n"},
        {"missing long value", {"dir", "--type"}, "", "demo: option '--type' needs a value TYPE\n"},
        {"missing short value", {"-nt"}, "", "demo: option '-t' needs a value TYPE\n"},
        {"value to a flag", {"--dry-run=yes"}, "", "demo: option '--dry-run' takes no value\n"},
        {"value not among the choices",
         {"--type=java"},
         "",
         "demo: 'java' is not a TYPE for '--type' (use vc, builder or c)\n"},
        {"choices are exact",
         {"-t", "VC"},
         "",
         "demo: 'VC' is not a TYPE for '-t' (use vc, builder or c)\n"},
        {"unknown option escaped", {"--\x1b[2J"}, "", "demo: unknown option '--\\x1b[2J'\n"},
        {"first error wins", {"--bogus", "-x"}, "", "demo: unknown option '--bogus'\n"},
        {"an error before --help", {"--bogus", "--help"}, "", "demo: unknown option '--bogus'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        std::ostringstream err;
        const auto result = Parse(DemoDeclaration(), c.arguments, out, err);
        EXPECT_EQ(out.str(), "");
        // The error text decides which way a row is checked, since an empty description is also
        // right for an accepted line without arguments.
        if (c.err.empty()) {
            // ASSERT leaves the test here, before the next line would read an empty optional.
            ASSERT_TRUE(result.commandLine.has_value());
            EXPECT_EQ(Describe(*result.commandLine), c.parsed);
            EXPECT_EQ(err.str(), "");
        } else {
            EXPECT_FALSE(result.commandLine.has_value());
            EXPECT_EQ(result.exitStatus, kExitUsageError);
            // The hint follows every refusal, so the rows hold just the first line.
            EXPECT_EQ(err.str(), c.err + kTryHelp);
        }
    }
}

// A long option within two edits of one of the tool's gets the one it most likely meant.
TEST(Parse, SuggestsTheLongOptionATypoMeant) {
    // A swap of neighbours is one edit, so "kye-fiel" is two away from "key-file". Edits count
    // bytes: the two-byte letter in "dry-r\xc3\xbcn" costs one replacement and one removal, just
    // within reach. "ty" is also two edits from "type", but that is as many as it has letters, so
    // nothing is suggested; without this rule a very short name would match almost anything short.
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        // one edit of each kind: a swap, a letter left out, one too many, one replaced
        {"--dyr-run", "unknown option '--dyr-run'; did you mean '--dry-run'?"},
        {"--dry-rn", "unknown option '--dry-rn'; did you mean '--dry-run'?"},
        {"--dryy-run", "unknown option '--dryy-run'; did you mean '--dry-run'?"},
        {"--dry_run", "unknown option '--dry_run'; did you mean '--dry-run'?"},
        {"--Verbose", "unknown option '--Verbose'; did you mean '--verbose'?"},
        // two edits
        {"--kye-fiel", "unknown option '--kye-fiel'; did you mean '--key-file'?"},
        {"--verbseo", "unknown option '--verbseo'; did you mean '--verbose'?"},
        {"--verbose--", "unknown option '--verbose--'; did you mean '--verbose'?"},
        {"--dry-r\xc3\xbcn", "unknown option '--dry-r\xc3\xbcn'; did you mean '--dry-run'?"},
        // with a value; the options every tool has; a short name
        {"--key-fil=a", "unknown option '--key-fil'; did you mean '--key-file'?"},
        {"--hlep", "unknown option '--hlep'; did you mean '--help'?"},
        {"--versoin", "unknown option '--versoin'; did you mean '--version'?"},
        {"--typ", "unknown option '--typ'; did you mean '--type'?"},
        // three edits; a prefix (no abbreviations); as many edits as letters typed
        {"--vbrse", "unknown option '--vbrse'"},
        {"--dry", "unknown option '--dry'"},
        {"--ty", "unknown option '--ty'"},
        {"--x", "unknown option '--x'"},
        {"--bogus", "unknown option '--bogus'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::ostringstream out;
        std::ostringstream err;
        // The operand is valid, so the refusal comes from the mistyped option alone.
        const auto result = Parse(DemoDeclaration(), {c.typed, "dir"}, out, err);
        EXPECT_FALSE(result.commandLine.has_value());
        EXPECT_EQ(result.exitStatus, kExitUsageError);
        EXPECT_EQ(err.str(), std::string("demo: ") + c.message + "\n" + kTryHelp);
    }
}

TEST(NearestName, IsTheFirstOfTheNearestWithinTwoEdits) {
    // The names lie close together on purpose, so that both the distance and the order in the list
    // matter. "tdrkk" becomes "tidrak" by adding i and replacing a k, two edits; one more k makes
    // it three and no name is returned. An empty text has no near name either.
    const std::vector<std::string> names{"tidrak", "tintra", "tape", "type"};
    const struct {
        std::string typed;
        std::optional<std::string> nearest;
    } cases[] = {
        {"tidark", "tidrak"}, {"tinrta", "tintra"},
        {"tipe", "tape"},  // as near to type, and tape comes first
        {"typ", "type"},   // one edit beats the two to tape
        {"tdrkk", "tidrak"},  {"tdrkkk", std::nullopt},
        {"tape", "tape"},     {"", std::nullopt},
        {"t", std::nullopt},  {std::string(100000, 't'), std::nullopt},
    };
    for (const auto& c : cases) {
        // The row of 100000 letters would flood a failure message, so its first ten are shown.
        EXPECT_EQ(NearestName(c.typed, names), c.nearest) << c.typed.substr(0, 10);
    }
    // The same tie as above with the list reversed: the earlier name wins, not the alphabetically
    // smaller one.
    EXPECT_EQ(NearestName("tipe", {"type", "tape"}), "type");
    EXPECT_EQ(NearestName("tidrak", {}), std::nullopt);
}

TEST(EditDistance, CountsInsertionsRemovalsReplacementsAndSwaps) {
    // "abc" to "ca" is 3, not 2: a pair that was swapped is not edited again, so swapping to "ac"
    // and then putting b between the two does not count as a shorter way. "flaw" to "lawn" is 2,
    // one letter removed in front and one added at the end. The rows with an empty side cost one
    // edit per letter of the other.
    const struct {
        const char* from;
        const char* to;
        std::size_t distance;
    } cases[] = {
        {"", "", 0},
        {"", "abc", 3},
        {"abc", "", 3},
        {"projects", "projects", 0},
        {"projetcs", "projects", 1},
        {"ab", "ba", 1},
        {"abc", "ca", 3},
        {"kitten", "sitting", 3},
        {"ca", "abc", 3},
        {"flaw", "lawn", 2},
        {"--json", "--jsno", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EditDistance(c.from, c.to), c.distance) << c.from << " -> " << c.to;
    }
}

// The whole help for Demo. The summary gains a capital and a full stop, the second usage line and
// the last two options are added by the layer, and the texts line up two spaces after the longest
// option, "--key-file=FILE". A change to Demo must be repeated here.
constexpr const char* kDemoHelp =
    "usage: demo [--type=TYPE] [--dry-run] DIRECTORY\n"
    "       demo --help | --version\n"
    "Cleans a demo directory.\n"
    "\n"
    "Options:\n"
    "  -t, --type=TYPE      the project type: vc, builder or c\n"
    "  -n, --dry-run        delete nothing\n"
    "  -v, --verbose        say more\n"
    "      --key-file=FILE  the key\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "Without arguments demo opens its dialog.\n"
    "\n"
    "Exit status: 0 cleaned, 2 usage error.\n";

TEST(Parse, AnswersHelpAndVersionWhereTheyStand) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string out;
    };
    const std::string version = "demo 1.0 (Velmora collection)\n";
    // Arguments are read from left to right and the first answer or error ends the reading. So
    // "--help --bogus" prints the help, while "--bogus --help" in the table of the first test is a
    // usage error. In "-nh" the flag before h is read and then dropped with the rest of the line.
    const Case cases[] = {
        {"--help", {"--help"}, kDemoHelp},
        {"-h", {"-h"}, kDemoHelp},
        {"help among operands", {"dir", "-h", "more"}, kDemoHelp},
        {"help before an unknown option", {"--help", "--bogus"}, kDemoHelp},
        {"help inside a bundle", {"-nh"}, kDemoHelp},
        {"--version", {"--version"}, version},
        {"-V", {"-V"}, version},
        {"the first answer wins", {"-V", "--help"}, version},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        std::ostringstream err;
        const auto result = Parse(DemoDeclaration(), c.arguments, out, err);
        // An answer yields no command line, just like an error; the exit status tells the two
        // apart.
        EXPECT_FALSE(result.commandLine.has_value());
        EXPECT_EQ(result.exitStatus, kExitAnswered);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), "");
    }
    // After "--" they are operands like any other.
    std::ostringstream out;
    std::ostringstream err;
    const auto result = Parse(DemoDeclaration(), {"--", "--help", "-V"}, out, err);
    ASSERT_TRUE(result.commandLine.has_value());
    EXPECT_EQ(Describe(*result.commandLine), "[--help][-V]");
    EXPECT_EQ(out.str(), "");
}

// A tool whose 1 is a result, so that a help not all written must not exit with it.
enum class DemoStatus { Answered = 0, One = 1, Usage = 2, OutputLost = 5 };

TEST(ParseOrAnswer, GivesTheCommandLineOrTheToolsStatus) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        bool outputLost;  // standard output fails before anything is written
        std::optional<DemoStatus> writeError;
        std::optional<std::string> parsed;  // Describe of the command line; none for an answer
        DemoStatus answer;
    };
    // With the output lost, "-V" ends in the layer's own 1, which this tool uses as a result,
    // unless the caller passes a status: then it is OutputLost, 5. That status replaces nothing
    // else, so the usage error beside it stays 2. In the first row the answer is a filler that the
    // loop does not compare.
    const Case cases[] = {
        {"options and operands", {"-n", "dir"}, false, {}, "dry-run [dir]", {}},
        {"help", {"--help"}, false, {}, {}, DemoStatus::Answered},
        {"usage error", {"--bogus"}, false, {}, {}, DemoStatus::Usage},
        {"version lost, the layer's status", {"-V"}, true, {}, {}, DemoStatus::One},
        {"version lost, the tool's status",
         {"-V"},
         true,
         DemoStatus::OutputLost,
         {},
         DemoStatus::OutputLost},
        {"usage error beside a tool's status",
         {"--bogus"},
         false,
         DemoStatus::OutputLost,
         {},
         DemoStatus::Usage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        std::ostringstream err;
        if (c.outputLost) {
            // With badbit set every later write fails, which stands for a full disk or a closed
            // pipe.
            out.setstate(std::ios::badbit);
        }
        // The status type follows from the last argument in the first call; without that argument
        // it has to be named.
        const auto parsed =
            c.writeError ? ParseOrAnswer(DemoDeclaration(), c.arguments, out, err, *c.writeError)
                         : ParseOrAnswer<DemoStatus>(DemoDeclaration(), c.arguments, out, err);
        // ASSERT is needed because the branches below read either the row's expected text or the
        // answer according to this result.
        ASSERT_EQ(static_cast<bool>(parsed), c.parsed.has_value());
        if (parsed) {
            EXPECT_EQ(Describe(*parsed), *c.parsed);
        } else {
            EXPECT_EQ(parsed.answer, c.answer);
        }
    }
}

TEST(AnswerStandardOption, AnswersOnlyAnOptionAlone) {
    struct Case {
        std::vector<std::string> arguments;
        std::string out;  // empty: not answered
    };
    const std::string version = "demo 1.0 (Velmora collection)\n";
    // A single argument that is exactly one of the four spellings is answered. An operand beside
    // it, a "--" before it or an attached value leaves the line unanswered, with nothing printed,
    // not even an error for "--version=1".
    const Case cases[] = {
        {{"-h"}, kDemoHelp},
        {{"--help"}, kDemoHelp},
        {{"-V"}, version},
        {{"--version"}, version},
        {{}, ""},
        {{"dir"}, ""},
        {{"-h", "dir"}, ""},
        {{"--", "-h"}, ""},
        {{"--version=1"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        std::ostringstream out;
        std::ostringstream err;
        const auto answered = AnswerStandardOption(DemoDeclaration(), c.arguments, out, err);
        // An empty expected output stands for "not answered", so the row needs no separate flag.
        EXPECT_EQ(answered.has_value(), !c.out.empty());
        if (answered) {
            EXPECT_EQ(*answered, kExitAnswered);
        }
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), "");
    }
}

TEST(ParsedCommandLine, ValueIsTheLastOccurrence) {
    std::ostringstream out;
    std::ostringstream err;
    const auto result = Parse(DemoDeclaration(), {"-tc", "--type=vc", "-n"}, out, err);
    ASSERT_TRUE(result.commandLine.has_value());
    const auto& parsed = *result.commandLine;
    const Demo& demo = DemoOptions();
    EXPECT_EQ(parsed.Value(demo.type), "vc");
    // Both occurrences are kept in the order given, "c" from "-tc" and then "vc"; Value above
    // takes the last.
    EXPECT_EQ(parsed.Values(demo.type), (std::vector<std::string>{"c", "vc"}));
    EXPECT_TRUE(parsed.Has(demo.type));
    EXPECT_TRUE(parsed.Has(demo.dryRun));
    // Three, because the two uses of type count separately, followed by dry-run.
    ASSERT_EQ(parsed.OptionsGiven().size(), 3u);
    EXPECT_EQ(parsed.OptionsGiven().back().name, "dry-run");
    EXPECT_EQ(parsed.OptionsGiven().back().value, "");
    EXPECT_FALSE(parsed.Has(demo.verbose));
    EXPECT_FALSE(parsed.Has(demo.keyFile));
    // An option not given has no value at all, which differs from one given with an empty value.
    EXPECT_EQ(parsed.Value(demo.keyFile), std::nullopt);
    EXPECT_TRUE(parsed.Values(demo.keyFile).empty());
}

TEST(Declaration, SpellsEachOptionByItsHandle) {
    const Demo& demo = DemoOptions();
    EXPECT_EQ(demo.declaration.Spelling(demo.keyFile), "--key-file");
    struct Case {
        const char* argument;
        bool type;
        bool keyFile;
    };
    // The whole argument must be the long or the short spelling. One with its value attached, such
    // as "--type=c" or "-tc", does not count, nor does a name without its dashes or a shortened
    // one. The row "-" guards the option without a short name: its zero character must not match a
    // lone dash.
    const Case cases[] = {
        {"--type", true, false},    {"-t", true, false},    {"--key-file", false, true},
        {"--type=c", false, false}, {"-tc", false, false},  {"--typ", false, false},
        {"-", false, false},        {"type", false, false}, {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(demo.declaration.Spells(demo.type, c.argument), c.type) << c.argument;
        EXPECT_EQ(demo.declaration.Spells(demo.keyFile, c.argument), c.keyFile) << c.argument;
    }
}

TEST(AllOptions, AppendsHelpAndVersion) {
    const auto options = AllOptions(DemoDeclaration());
    // Demo declares four options, so there are six here, with help at index 4 and version at index
    // 5.
    ASSERT_EQ(options.size(), DemoDeclaration().options.size() + 2);
    EXPECT_EQ(options[options.size() - 2].name, "help");
    EXPECT_EQ(options[options.size() - 2].shortName, 'h');
    EXPECT_EQ(options.back().name, "version");
    EXPECT_EQ(options.back().shortName, 'V');
}

TEST(UsageError, EscapesTheMessageAndPointsToHelp) {
    std::ostringstream err;
    // The newline is printed as \x0a, so a name taken from the user cannot break the message into
    // two lines.
    EXPECT_EQ(UsageError(DemoDeclaration(), err, "missing 'a\nb'"), kExitUsageError);
    EXPECT_EQ(err.str(), "demo: missing 'a\\x0ab'\nTry 'demo --help'.\n");
}

TEST(SystemErrorLine, NamesTheSubjectAndTheSystemReason) {
    EXPECT_EQ(SystemErrorLine("demo", "/no/such\x1b", ENOENT),
              "demo: /no/such\\x1b: No such file or directory");
    EXPECT_EQ(SystemErrorLine("demo", "x", EACCES), "demo: x: Permission denied");
    // An empty subject is shown as '' so that the line still has something in its place.
    EXPECT_EQ(SystemErrorLine("demo", "", ENOENT), "demo: '': No such file or directory");
    // This overload takes the error number and the subject together and escapes the subject in the
    // same way.
    EXPECT_EQ(SystemErrorLine("demo", SystemError{EISDIR, "key\n"}),
              "demo: key\\x0a: Is a directory");
}

}  // namespace
}  // namespace velmora::cli
