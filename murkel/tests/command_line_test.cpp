/*
 * Runs the murkel command line inside the test process and checks what a caller would notice: exit
 * status, both output streams, the prompts asked and the files left behind. RunMurkel feeds
 * arguments, a string as standard input and an optional terminal into RunCommandLine and returns
 * the captured run. ScriptedPrompt plays the terminal, so a test can supply answers and then read
 * back the questions. Most tests walk a table of cases and build a new temporary folder for each
 * row, which keeps one row's files out of the next. The last test calls KeyLengthInCharacters
 * directly, because the ten-character key limit rests on how it counts.
 */
#include "murkel/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "murkel/key_cipher.h"
#include "murkel/messages.h"
#include "velmora/testing/console_capture.h"
#include "velmora/testing/temporary_folder.h"
#include "xored.h"

namespace murkel {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using testing::Xored;
using velmora::testing::Exists;
using velmora::testing::ReadFile;
using velmora::testing::TemporaryFolder;
using velmora::testing::WriteFile;

// Answers the prompts from a script and records what was asked.
class ScriptedPrompt : public PasswordPrompt {
  public:
    explicit ScriptedPrompt(std::deque<std::string> answers) : answers_(std::move(answers)) {}

    // The prompt is recorded before the script is looked at, so a question that gets no answer
    // still shows up in prompts. An exhausted script returns nullopt, which stands for end of
    // input at the terminal and differs from an empty string, the answer of a user who only
    // presses Enter.
    std::optional<std::string> Ask(const std::string& prompt) override {
        prompts.push_back(prompt);
        if (answers_.empty()) {
            return std::nullopt;
        }
        auto answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    // Public so that a test can compare the questions, in the order asked, once the run is over.
    std::vector<std::string> prompts;

  private:
    std::deque<std::string> answers_;
};

// A null terminal means that no terminal is attached, which is the default. The default standard
// input is empty, so a run that reads it meets end of input at once instead of waiting for the
// console of the test process.
auto RunMurkel(const std::vector<std::string>& arguments, PasswordPrompt* terminal = nullptr,
               const std::string& standardInput = "") {
    std::istringstream in(standardInput);
    // The lambda captures by reference, which is sound because the command line runs to its end
    // inside CaptureConsole, while the input stream and the arguments are still alive.
    return velmora::testing::CaptureConsole([&](std::ostream& out, std::ostream& err) {
        return RunCommandLine(arguments, {in, out, err}, terminal);
    });
}

// The shared message texts carry no line end, since the dialogs show them too; the command line
// ends them with one.
const std::string kEncryptedLines = std::string(kEncryptedText) + "\n";
const std::string kDecryptedLines = std::string(kDecryptedText) + "\n";

// A wrong command line has to be refused before a key is asked for or a destination is created.
// Each row therefore runs with a terminal ready to answer and a readable source, so that nothing
// but the argument check can stop it.
TEST(MurkelCommandLine, UsageErrorsTouchNothing) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{}, "say --encrypt or --decrypt"},
        {{"source", "destination"}, "say --encrypt or --decrypt"},
        {{"--encrypt", "--decrypt", "source", "destination"},
         "--encrypt and --decrypt exclude each other"},
        {{"--encrypt", "source"}, "name a source and a destination file"},
        {{"--decrypt", "source", "destination", "third"}, "too many file names"},
        {{"--encrypt", "--key", "source", "destination"}, "unknown option '--key'"},
        {{"--encrypt", "source", "destination", "--key-file"},
         "option '--key-file' needs a value FILE"},
        {{"--encrypt=yes", "source", "destination"}, "option '--encrypt' takes no value"},
        {{"--decrypt", "--", "source", "destination", "--key-file"}, "too many file names"},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        WriteFile(folder.Path("source"), "text");
        std::vector<std::string> arguments;
        for (const auto& argument : c.arguments) {
            // Anything that does not begin with a dash is a file name and moves into the temporary
            // folder; options pass through unchanged. In the row with "--", the later "--key-file"
            // stays as it is and counts as a third file name, hence "too many file names" and not
            // a missing value.
            const bool isFile = argument[0] != '-';
            arguments.push_back(isFile ? folder.Path(argument) : argument);
        }
        // Two answers are enough for encrypting, so a run that wrongly went on to ask would finish
        // and be caught by the checks on prompts and files.
        ScriptedPrompt terminal({"key", "key"});

        const auto run = RunMurkel(arguments, &terminal);

        EXPECT_EQ(run.status, ExitStatus::UsageError) << c.message;
        EXPECT_EQ(run.err, "murkel: " + std::string(c.message) + "\nTry 'murkel --help'.\n");
        EXPECT_THAT(run.out, IsEmpty());
        EXPECT_THAT(terminal.prompts, IsEmpty()) << c.message;
        // Finding only the source proves that no destination, not even an empty one, was created.
        EXPECT_THAT(folder.Names(), ElementsAre("source")) << c.message;
    }
}

TEST(MurkelCommandLine, HelpAndVersionTouchNothing) {
    const struct {
        // A matcher lets a row demand either the exact text or just a part of it: a plain string
        // converts to an equality matcher, while the help rows use StartsWith and HasSubstr.
        std::vector<std::string> arguments;
        ::testing::Matcher<std::string> out;
    } cases[] = {
        {{"--help"},
         StartsWith("usage: murkel --encrypt|--decrypt [--key-file FILE] SOURCE "
                    "DESTINATION\n       murkel --help | --version\n")},
        {{"--encrypt", "source", "destination", "-h"}, HasSubstr("--key-file=FILE")},
        {{"-V"}, "murkel 1.0 (Velmora collection)\n"},
        {{"--decrypt", "--version", "source", "destination"}, "murkel 1.0 (Velmora collection)\n"},
    };
    // Two of the rows put the option among otherwise complete arguments, at the end or in the
    // middle. Help and version must win there too, without transforming the source that is
    // present.
    for (const auto& c : cases) {
        TemporaryFolder folder;
        WriteFile(folder.Path("source"), "text");
        std::vector<std::string> arguments;
        for (const auto& argument : c.arguments) {
            arguments.push_back(argument[0] != '-' ? folder.Path(argument) : argument);
        }
        ScriptedPrompt terminal({"key", "key"});
        const auto run = RunMurkel(arguments, &terminal);
        EXPECT_EQ(run.status, ExitStatus::Success);
        EXPECT_THAT(run.out, c.out);
        EXPECT_EQ(run.err, "");
        EXPECT_THAT(terminal.prompts, IsEmpty());
        EXPECT_THAT(folder.Names(), ElementsAre("source"));
    }
}

// Every result of the transform, in both directions: the dialog's text on the right stream and
// the exit status.
TEST(MurkelCommandLine, ReportsEveryResultInBothDirections) {
    // A null source means that the file is not created, while "" creates an empty one. The two
    // differ in result: a missing source fails, an empty one succeeds without a message.
    const struct {
        const char* what;
        const char* direction;
        const char* source;  // content; null: no source file
        const char* destination;
        ExitStatus status;
        std::string out;
        const char* errStart;
    } cases[] = {
        {"encrypted", "--encrypt", "text", "destination", ExitStatus::Success, kEncryptedLines, ""},
        {"decrypted", "--decrypt", "text", "destination", ExitStatus::Success, kDecryptedLines, ""},
        {"empty source, encrypting", "--encrypt", "", "destination", ExitStatus::Success, "", ""},
        {"empty source, decrypting", "--decrypt", "", "destination", ExitStatus::Success, "", ""},
        {"no source, encrypting", "--encrypt", nullptr, "destination", ExitStatus::TransformFailed,
         "", kSourceNotOpenedText},
        {"no source, decrypting", "--decrypt", nullptr, "destination", ExitStatus::TransformFailed,
         "", kSourceNotOpenedText},
        {"no destination folder, encrypting", "--encrypt", "text", "missing/destination",
         ExitStatus::TransformFailed, "", kDestinationNotOpenedText},
        {"no destination folder, decrypting", "--decrypt", "text", "missing/destination",
         ExitStatus::TransformFailed, "", kDestinationNotOpenedText},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        if (c.source != nullptr) {
            WriteFile(folder.Path("source"), c.source);
        }
        // With the key in a file these runs need no terminal, so RunMurkel is called without one.
        WriteFile(folder.Path("key"), "pass\n");

        const auto run = RunMurkel({c.direction, "--key-file", folder.Path("key"),
                                    folder.Path("source"), folder.Path(c.destination)});

        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_THAT(run.err, StartsWith(c.errStart)) << c.what;
        // One expectation serves both directions, because encrypting and decrypting combine the
        // content with the same key byte. For an empty source it demands an empty destination
        // file.
        if (c.status == ExitStatus::Success) {
            EXPECT_EQ(ReadFile(folder.Path(c.destination)), Xored(c.source, KeyByte("pass")))
                << c.what;
        } else {
            EXPECT_FALSE(Exists(folder.Path(c.destination))) << c.what;
            // The error must name the file that could not be opened. Without a source that is the
            // source; otherwise it is the destination, as with "missing/destination", whose parent
            // folder does not exist.
            const auto failedFile = folder.Path(c.source == nullptr ? "source" : c.destination);
            EXPECT_THAT(run.err,
                        EndsWith("\nmurkel: " + failedFile + ": No such file or directory\n"))
                << c.what;
        }
    }
}

TEST(MurkelCommandLine, KeyIsTheFirstLineOfTheKeyFile) {
    // The limit counts characters, not bytes. Ten three-byte characters with a Windows line end
    // take 10 * 3 + 2 = 32 bytes and must still be accepted, while the eleven bytes of
    // "0123456789A" are refused. A lone line end gives the empty key, but a file with no bytes at
    // all gives none and is refused.
    const struct {
        const char* what;
        std::string keyFile;
        const char* key;  // null: refused
        const char* errorPart;
    } cases[] = {
        {"line end removed", "pass\nsecond line\n", "pass", ""},
        {"Windows line end removed", "pass\r\n", "pass", ""},
        {"no line end", "pass", "pass", ""},
        {"empty line: the empty key", "\n", "", ""},
        {"ten characters", "0123456789\n", "0123456789", ""},
        {"ten characters beyond ASCII",
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\n",
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", ""},
        {"ten characters of three bytes each, Windows line end",
         "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"
         "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\r\n",
         "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"
         "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac",
         ""},
        {"eleven characters", "0123456789A\n", nullptr, "longer than 10 characters"},
        {"a long line without a line end", std::string(1 << 20, 'k'), nullptr,
         "longer than 10 characters"},
        {"empty file", "", nullptr, "is empty"},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        WriteFile(folder.Path("source"), "content");
        WriteFile(folder.Path("key"), c.keyFile);

        // Here the value is joined to the option with an equals sign; other tests pass it as the
        // next argument, so both spellings are covered.
        const auto run = RunMurkel({"--encrypt", "--key-file=" + folder.Path("key"),
                                    folder.Path("source"), folder.Path("destination")});

        if (c.key != nullptr) {
            EXPECT_EQ(run.status, ExitStatus::Success) << c.what << "\n" << run.err;
            // The key is checked through its effect: the output must match what the expected key's
            // byte produces.
            EXPECT_EQ(ReadFile(folder.Path("destination")), Xored("content", KeyByte(c.key)))
                << c.what;
        } else {
            EXPECT_EQ(run.status, ExitStatus::UsageError) << c.what;
            EXPECT_THAT(run.err, HasSubstr(c.errorPart)) << c.what;
            EXPECT_FALSE(Exists(folder.Path("destination"))) << c.what;
        }
    }
}

// /dev/zero never ends: only a bounded read gets to the refusal.
TEST(MurkelCommandLine, EndlessKeyFileIsRefusedAtOnce) {
    // The device is missing on some platforms, where the test is skipped and not failed.
    if (!Exists("/dev/zero")) {
        GTEST_SKIP() << "no /dev/zero";
    }
    TemporaryFolder folder;
    WriteFile(folder.Path("source"), "content");

    // The device yields zero bytes without a line feed, so waiting for the end of the first line
    // would never return either.
    const auto run = RunMurkel({"--encrypt", "--key-file", "/dev/zero", folder.Path("source"),
                                folder.Path("destination")});

    EXPECT_EQ(run.status, ExitStatus::UsageError);
    EXPECT_THAT(run.err, HasSubstr("longer than 10 characters"));
    EXPECT_FALSE(Exists(folder.Path("destination")));
}

TEST(MurkelCommandLine, KeyFromStandardInputOrAMissingFile) {
    TemporaryFolder folder;
    WriteFile(folder.Path("source"), "content");

    // The name "-" selects standard input. Only its first line is the key, so "rest" must not
    // influence the result.
    const auto fromInput = RunMurkel(
        {"--decrypt", "--key-file", "-", folder.Path("source"), folder.Path("destination")},
        nullptr, "stdin-key\nrest");
    EXPECT_EQ(fromInput.status, ExitStatus::Success);
    EXPECT_EQ(ReadFile(folder.Path("destination")), Xored("content", KeyByte("stdin-key")));

    // The refused runs write to "other", since "destination" already exists from the run above and
    // could not show that nothing was created.
    const auto noInput = RunMurkel(
        {"--decrypt", "--key-file", "-", folder.Path("source"), folder.Path("other")}, nullptr);
    EXPECT_EQ(noInput.status, ExitStatus::UsageError);
    EXPECT_THAT(noInput.err, HasSubstr("no key on standard input"));

    const auto missing = RunMurkel({"--encrypt", "--key-file", folder.Path("no-key"),
                                    folder.Path("source"), folder.Path("other")});
    EXPECT_EQ(missing.status, ExitStatus::UsageError);
    // The error has two lines: what failed, then the path with the reason given by the system.
    EXPECT_EQ(missing.err, "murkel: cannot read the key file\nmurkel: " + folder.Path("no-key") +
                               ": No such file or directory\n");
    EXPECT_FALSE(Exists(folder.Path("other")));

    // On Linux a folder can be opened for reading and only the read fails, so this reaches a
    // different error path than the missing file does.
    const auto folderAsKey = RunMurkel(
        {"--encrypt", "--key-file", folder.root(), folder.Path("source"), folder.Path("other")});
    EXPECT_EQ(folderAsKey.status, ExitStatus::UsageError);
    EXPECT_EQ(folderAsKey.err,
              "murkel: cannot read the key file\nmurkel: " + folder.root() + ": Is a directory\n");
    EXPECT_FALSE(Exists(folder.Path("other")));
}

TEST(MurkelCommandLine, AsksTheKeyOnTheTerminal) {
    const struct {
        const char* what;
        const char* direction;
        // Fewer answers than prompts means that input ends at the first unanswered question: {}
        // ends at the key, {"pw"} at the confirmation when encrypting.
        std::deque<std::string> answers;
        std::vector<std::string> prompts;
        ExitStatus status;
        const char* errorPart;
    } cases[] = {
        {"encrypting asks twice",
         "--encrypt",
         {"pw", "pw"},
         {kKeyPrompt, kConfirmPrompt},
         ExitStatus::Success,
         ""},
        {"decrypting asks once", "--decrypt", {"pw"}, {kKeyPrompt}, ExitStatus::Success, ""},
        {"the confirmation differs",
         "--encrypt",
         {"pw", "Pw"},
         {kKeyPrompt, kConfirmPrompt},
         ExitStatus::UsageError,
         kKeyMismatchText},
        {"typed too long",
         "--decrypt",
         {"01234567890"},
         {kKeyPrompt},
         ExitStatus::UsageError,
         "longer than 10 characters"},
        {"end of input", "--decrypt", {}, {kKeyPrompt}, ExitStatus::UsageError, "no key"},
        {"end of input at the confirmation",
         "--encrypt",
         {"pw"},
         {kKeyPrompt, kConfirmPrompt},
         ExitStatus::UsageError,
         "not confirmed"},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        WriteFile(folder.Path("source"), "content");
        ScriptedPrompt terminal(c.answers);

        const auto run =
            RunMurkel({c.direction, folder.Path("source"), folder.Path("destination")}, &terminal);

        EXPECT_EQ(run.status, c.status) << c.what;
        // Comparing the whole list checks number and order: decrypting must not ask for a
        // confirmation, and a key of eleven characters is refused after the first prompt.
        EXPECT_EQ(terminal.prompts, c.prompts) << c.what;
        EXPECT_THAT(run.err, HasSubstr(c.errorPart)) << c.what;
        EXPECT_EQ(Exists(folder.Path("destination")), c.status == ExitStatus::Success) << c.what;
    }
}

TEST(MurkelCommandLine, WithoutATerminalAKeyFileIsNeeded) {
    TemporaryFolder folder;
    WriteFile(folder.Path("source"), "content");
    // With neither a terminal nor a key file there is no source for the key, so the error has to
    // point to the option that provides one.
    const auto run = RunMurkel({"--encrypt", folder.Path("source"), folder.Path("destination")});
    EXPECT_EQ(run.status, ExitStatus::UsageError);
    EXPECT_THAT(run.err, HasSubstr("--key-file"));
    EXPECT_FALSE(Exists(folder.Path("destination")));
}

TEST(KeyLengthInCharacters, CountsAsTheKeyDialogDoes) {
    // The length is in UTF-16 code units, the unit in which the dialog's edit limits its text.
    // "\xc3\xa9t\xc3\xa9" has five bytes and counts 3; the four-byte emoji counts 2. Counting
    // otherwise would let the command line and the dialog disagree on which keys are allowed.
    const struct {
        const char* key;
        std::size_t length;
    } cases[] = {
        {"", 0},
        {"0123456789", 10},
        {"\xc3\xa9t\xc3\xa9", 3},  // "été": two-byte sequences count once
        {"\xe2\x82\xac", 1},       // "€"
        {"\xf0\x9f\x94\x91", 2},   // a key emoji: a surrogate pair in the edit
        {"\xff\xfe", 2},           // not UTF-8: one per byte
        {"\xc3", 1},               // a sequence cut short
        // Forms that are not UTF-8, though shaped like it: one per byte, as Qt reads them.
        {"\xed\xa0\x80", 3},      // an encoded surrogate
        {"\xe0\x80\x80", 3},      // an overlong form
        {"\xf4\x90\x80\x80", 4},  // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyLengthInCharacters(c.key), c.length) << c.key;
    }
}

}  // namespace
}  // namespace murkel
