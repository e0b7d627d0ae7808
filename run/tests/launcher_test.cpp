/*
 * Checks how a file name given to the launcher becomes an open request and a printed line, without
 * opening anything. The first tests call WorkingDirectoryFor, AbsolutePath and MessageFor
 * directly. The later ones go through RunLauncher, which gives RunCommandLine string streams and a
 * recording opener, then hands back the printed text and the requests made. Each run gets its own
 * streams and opener, so no test depends on another. Most output is compared character for
 * character, so a changed spelling or a missing newline fails.
 */
#include "run/launcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace run {
namespace {

using ::testing::HasSubstr;

struct OpenCall {
    std::string path;
    std::string workingDirectory;
    // Compares both fields, which lets EXPECT_EQ compare whole vectors of calls.
    bool operator==(const OpenCall&) const = default;
};

// Remembers every request and answers each with the same result: the place where the tests
// put the failures of the real open operation.
class RecordingOpener final : public Opener {
  public:
    explicit RecordingOpener(OpenResult answer = OpenResult::Launched) : answer_(answer) {}
    OpenResult Open(const std::string& path, const std::string& workingDirectory) override {
        // Recorded before the answer is returned, so a request that fails still shows up in calls.
        calls.push_back({path, workingDirectory});
        return answer_;
    }
    std::vector<OpenCall> calls;

  private:
    OpenResult answer_;
};

// Holds copies, because the streams and the opener are gone once RunLauncher returns.
struct Session {
    std::string out;
    std::vector<OpenCall> calls;
};

// The defaults describe the ordinary case: empty input, an open that succeeds and a known current
// directory. Passing std::nullopt as the last argument stands for a current directory that could
// not be determined.
Session RunLauncher(const std::vector<std::string>& arguments, const std::string& input = "",
                    OpenResult answer = OpenResult::Launched,
                    const std::optional<std::string>& currentDirectory = "/home/user") {
    std::istringstream in(input);
    std::ostringstream out;
    RecordingOpener opener(answer);
    RunCommandLine(arguments, in, out, opener, currentDirectory);
    return {out.str(), opener.calls};
}

// Ends in a newline because this is printed output; MessageFor returns the same sentence without
// one.
const std::string kLaunched = "application launched successfully !\n";

TEST(RunWorkingDirectory, IsTheDirectoryPartOrTheCurrentDirectory) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // The name is cut at its last slash and nothing else is normalised. In "/a//b" that slash is
    // at index 3, which leaves "/a/" with its doubled separator still visible; "docs/sub/" loses
    // only its final slash. A name without a slash takes the current directory.
    const Case cases[] = {
        {"/usr/local/bin/tool", "/usr/local/bin"},
        {"/etc", "/"},  // the only separator is the first character: the root
        {"/", "/"},
        {"//tool", "/"},
        {"/a//b", "/a/"},
        {"notes.txt", "/home/user"},
        {"", "/home/user"},
        {"docs/notes.txt", "docs"},
        {"docs/sub/", "docs/sub"},
        {"./tool", "."},
        {"my documents/a letter.txt", "my documents"},
        {"back\\slash\\name.txt", "/home/user"},  // a backslash is an ordinary character here
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WorkingDirectoryFor(c.name, "/home/user"), c.expected) << c.name;
    }
}

TEST(RunWorkingDirectory, HoldsNamesOfAnyLength) {
    // The folder has 5001 characters and the full name 8002, beyond the 4096 of PATH_MAX on Linux,
    // so a fixed buffer of that size would cut the result short.
    const std::string folder = "/" + std::string(5000, 'd');
    EXPECT_EQ(WorkingDirectoryFor(folder + "/" + std::string(3000, 'f'), "/"), folder);
    const std::string current = "/" + std::string(4000, 'c');
    EXPECT_EQ(WorkingDirectoryFor("f", current), current);
}

TEST(RunAbsolutePath, TakesRelativeNamesAgainstTheCurrentDirectory) {
    struct Case {
        const char* name;
        const char* current;
        const char* expected;
    };
    // The join is purely textual. A slash is added only if the current directory does not end in
    // one, so "/" and "tool" give "/tool". The ".." stays, since removing it could lead to another
    // file when "a" is a symbolic link.
    const Case cases[] = {
        {"notes.txt", "/home/user", "/home/user/notes.txt"},
        {"/etc/hosts", "/home/user", "/etc/hosts"},
        {"tool", "/", "/tool"},
        {"-rf", "/home/user", "/home/user/-rf"},  // can no longer pass for an option
        {"a/../b", "/d", "/d/a/../b"},
        {"docs/", "/home/", "/home/docs/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AbsolutePath(c.name, c.current), c.expected) << c.name;
    }
}

TEST(RunMessages, EachCodeHasItsSentence) {
    struct Case {
        std::uint32_t code;
        const char* sentence;
    };
    // Code 0 is a failure here, not success.
    const Case cases[] = {
        {0, "There is not enough free memory to perform the action."},
        {2, "The specified file was not found."},
        {3, "The path was not found."},
        {5, "Access has been denied to the specified file."},
        {8, "There is not enough memory to complete the action."},
        {11, "The file is not a valid Win32 file."},
        {26, "A sharing violation has occured, therefore the file cound not be run."},
        {27, "No association was found for this file."},
        {28, "Request timed out, therefore the file cound not be run."},
        {29, "DDE transaction failed because of which the file could not be run."},
        {30, "DDE transactions are being processed therefore the file cound not be processed."},
        {31,
         "No association could be found for the specified file, therefore the file cound not be "
         "run."},
        {32, "A required DLL file could not be found, therefore the file cound not be run."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageFor(c.code), c.sentence) << c.code;
    }
}

TEST(RunMessages, UnlistedCodesAndCodesAbove32AreSuccess) {
    // The small values are gaps between the listed codes, and 33 is the first above them. 0x10000
    // would turn into 0, a failure, if the code were narrowed to 16 bits; the maximum would become
    // -1 if it were treated as a signed 32-bit number.
    const std::uint32_t codes[] = {
        1, 4, 6, 7, 9, 10, 12, 25, 33, 34, 100, 0x10000, std::numeric_limits<std::uint32_t>::max()};
    for (const auto code : codes) {
        EXPECT_EQ(MessageFor(code), "application launched successfully !") << code;
    }
}

TEST(RunCommandLine, AnArgumentBeginningWithAQuestionMarkAsksForHelp) {
    for (const char* argument : {"?", "?anything", "??", "? x"}) {
        // The input offers a name, so a run that went on past the help to the prompt would show up
        // as extra output or a recorded call.
        const auto session = RunLauncher({argument}, "unread.txt\n");
        EXPECT_EQ(session.out, kHelp) << argument;
        EXPECT_TRUE(session.calls.empty()) << argument;
    }
}

TEST(RunCommandLine, HelpNamesTheCollectionAndTheSyntax) {
    EXPECT_THAT(std::string(kHelp), HasSubstr("Velmora collection"));
    EXPECT_THAT(std::string(kHelp), HasSubstr("run filename"));
    EXPECT_THAT(std::string(kHelp), HasSubstr("run ?"));
}

TEST(RunCommandLine, OneArgumentIsTheFileName) {
    struct Case {
        const char* argument;
        OpenCall expected;
    };
    // The working directory belongs to the absolute path: "docs/notes.txt" gives
    // "/home/user/docs", not "docs". Shell characters and spaces reach the opener as part of one
    // unsplit path.
    const Case cases[] = {
        {"notes.txt", {"/home/user/notes.txt", "/home/user"}},
        {"/usr/bin/tool", {"/usr/bin/tool", "/usr/bin"}},
        {"/tool", {"/tool", "/"}},
        {"docs/notes.txt", {"/home/user/docs/notes.txt", "/home/user/docs"}},
        {"-n", {"/home/user/-n", "/home/user"}},
        {"x?", {"/home/user/x?", "/home/user"}},  // only the first character asks for help
        {"a; $(rm -rf x) | b & c", {"/home/user/a; $(rm -rf x) | b & c", "/home/user"}},
    };
    for (const auto& c : cases) {
        const auto session = RunLauncher({c.argument}, "unread.txt\n");
        EXPECT_EQ(session.out, kLaunched) << c.argument;
        EXPECT_EQ(session.calls, std::vector<OpenCall>{c.expected}) << c.argument;
    }
}

// With two or more arguments none of them is used, not even a leading "?"; the name comes from the
// first input line, with its spaces kept.
TEST(RunCommandLine, NoneOrSeveralArgumentsPromptForOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        std::string opened;
    };
    const Case cases[] = {
        {{}, "notes.txt\n", "/home/user/notes.txt"},
        {{"?", "x"}, "notes.txt\n", "/home/user/notes.txt"},
        {{"a", "b", "c"}, "notes.txt\n", "/home/user/notes.txt"},
        {{}, "my notes for today.txt\n", "/home/user/my notes for today.txt"},
        {{}, "  leading and trailing  \n", "/home/user/  leading and trailing  "},
        {{}, "last line without its end", "/home/user/last line without its end"},
        {{}, "first.txt\nsecond.txt\n", "/home/user/first.txt"},
        {{}, "?\n", "/home/user/?"},  // help comes only from the command line
    };
    for (const auto& c : cases) {
        const auto session = RunLauncher(c.arguments, c.input);
        // The typed line is not part of the output, so the result follows the prompt directly.
        EXPECT_EQ(session.out, std::string(kPrompt) + kLaunched) << c.input;
        // ASSERT ends the test here, because front() on an empty vector is undefined.
        ASSERT_EQ(session.calls.size(), 1u) << c.input;
        EXPECT_EQ(session.calls.front().path, c.opened);
        EXPECT_EQ(session.calls.front().workingDirectory, "/home/user");
    }
}

TEST(RunCommandLine, ANameTypedAtThePromptIsHeldWhole) {
    const std::string name = "/" + std::string(20000, 'n');
    const auto session = RunLauncher({}, name + "\n");
    ASSERT_EQ(session.calls.size(), 1u);
    EXPECT_EQ(session.calls.front().path, name);
}

// End of input differs from an empty line: it prints just a newline after the prompt, while an
// empty line counts as an empty name and gets the "not found" sentence.
TEST(RunCommandLine, InputEndingBeforeAnyCharacterOpensNothing) {
    const auto session = RunLauncher({}, "");
    EXPECT_EQ(session.out, std::string(kPrompt) + "\n");
    EXPECT_TRUE(session.calls.empty());
}

TEST(RunCommandLine, NamesThatCannotNameAFileAreNotFound) {
    // The explicit length 7 keeps the text after the NUL; without it the string would be just "a".
    const std::string withNul("a\0b.txt", 7);
    for (const auto& input : {std::string("\n"), withNul + "\n"}) {
        const auto session = RunLauncher({}, input);
        EXPECT_EQ(session.out, std::string(kPrompt) + "The specified file was not found.\n");
        EXPECT_TRUE(session.calls.empty());  // "a" must not be opened in place of "a\0b.txt"
    }
    // An empty argument still counts as the one file name, so no prompt appears.
    EXPECT_EQ(RunLauncher({""}).out, "The specified file was not found.\n");
}

TEST(RunCommandLine, AnUnknownCurrentDirectoryLeavesRelativeNamesUnfound) {
    // The opener would answer Launched, so the failure sentence can only come from the launcher
    // itself, before any request is made.
    const auto relative = RunLauncher({"notes.txt"}, "", OpenResult::Launched, std::nullopt);
    EXPECT_EQ(relative.out, "The path was not found.\n");
    EXPECT_TRUE(relative.calls.empty());

    const auto absolute = RunLauncher({"/srv/notes.txt"}, "", OpenResult::Launched, std::nullopt);
    EXPECT_EQ(absolute.out, kLaunched);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(absolute.calls, (std::vector<OpenCall>{{"/srv/notes.txt", "/srv"}}));
}

TEST(RunCommandLine, EachFailureOfTheOpenOperationPrintsItsSentence) {
    struct Case {
        OpenResult answer;
        const char* sentence;
    };
    // The two memory results stay distinct: OutOfMemory prints the sentence of code 8,
    // OutOfResources that of code 0.
    const Case cases[] = {
        {OpenResult::AccessDenied, "Access has been denied to the specified file.\n"},
        {OpenResult::FileNotFound, "The specified file was not found.\n"},
        {OpenResult::PathNotFound, "The path was not found.\n"},
        {OpenResult::BadFormat, "The file is not a valid Win32 file.\n"},
        {OpenResult::NoAssociation,
         "No association could be found for the specified file, therefore the file cound not "
         "be run.\n"},
        {OpenResult::OutOfMemory, "There is not enough memory to complete the action.\n"},
        {OpenResult::OutOfResources, "There is not enough free memory to perform the action.\n"},
    };
    // The name is absolute, so it reaches the opener both as an argument and from the prompt, and
    // both ways must report the same sentence.
    for (const auto& c : cases) {
        EXPECT_EQ(RunLauncher({"/srv/file"}, "", c.answer).out, c.sentence);
        EXPECT_EQ(RunLauncher({}, "/srv/file\n", c.answer).out, std::string(kPrompt) + c.sentence);
    }
}

}  // namespace
}  // namespace run
