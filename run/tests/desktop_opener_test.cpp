/*
 * Starts documents and programs through RunCommandLine with a real DesktopOpener and checks both
 * what is printed and what was started. Tables of cases write their files into the shared desktop,
 * run one name at a time and compare the record left by the recording script: its folder, its
 * arguments or its $0. Failing names are checked by their printed sentence, and IsProgram and
 * CurrentDirectory are called directly. The desktop lives as long as the process, so files of one
 * test remain for the next, and an old record has to be removed before a start that is waited for.
 */
#include "run/desktop_opener.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

#include "desktop_environment.h"

namespace run {
namespace {

using testing::DesktopEnvironment;
using testing::Record;
using velmora::testing::RunningAsRoot;

// Compared as a whole, with the blank before the exclamation mark and the final newline.
const std::string kLaunched = "application launched successfully !\n";

class RunDesktopOpener : public ::testing::Test {
  protected:
    void SetUp() override {
        // An earlier test may have left its record behind. The letter below is needed by several
        // tests: as the target behind a link and as a file standing where a folder should be.
        desktop_.ForgetRecord();
        desktop_.WriteFile("docs/letter.txt", "Dear reader,\n");
    }

    // run with these arguments and this input, in the given current directory
    std::string Run(const std::vector<std::string>& arguments, const std::string& input,
                    const std::string& currentDirectory) {
        // With no arguments the name is read from the input after a prompt, and the prompt lands
        // in the same output as the result. The current directory is handed over as a value, so
        // the test process itself stays where it is.
        std::istringstream in(input);
        std::ostringstream out;
        DesktopOpener opener;
        RunCommandLine(arguments, in, out, opener, currentDirectory);
        return out.str();
    }

    // Whatever was started has been reaped or belongs to another parent.
    static void ExpectNoChildLeft() {
        // waitpid gives 0 while a child is still running and a process id when it reaps one, so -1
        // with ECHILD means that no child is left at all. Clearing errno first keeps an older
        // ECHILD from passing the second check.
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD) << "a started process is still a child of the launcher";
    }

    DesktopEnvironment& desktop_ = DesktopEnvironment::Get();
};

// The typed name and the received one are separate because the launcher has to make the name
// absolute: "c.txt" typed in docs must arrive as docs/c.txt under the root.
struct DocumentCase {
    const char* what;
    const char* file;  // created under the environment's root
    const char* content;
    unsigned mode;
    const char* current;    // the launcher's current directory, under the root
    const char* name;       // as typed; "@" stands for the root
    const char* received;   // what Recorder must get, under the root
    const char* directory;  // where it must run, under the root
};

std::string UnderRoot(const std::string& root, const std::string& text) {
    std::string result = text;
    // Replaces the first "@" alone; a name without one is used as typed, relative to the current
    // directory. With the root /tmp/x, "@/docs/a.txt" becomes "/tmp/x/docs/a.txt".
    if (const auto at = result.find('@'); at != std::string::npos) {
        result.replace(at, 1, root);
    }
    return result;
}

TEST_F(RunDesktopOpener, ADocumentOpensWithItsApplicationInItsOwnFolder) {
    // Two rows hold one half each of what makes a program: "notes" has the execute bit but plain
    // words as content, and "setup.sh" has the "#!" line but no execute bit. Both must therefore
    // reach Recorder as documents.
    const DocumentCase cases[] = {
        {"absolute name", "docs/a.txt", "text\n", 0644, "", "@/docs/a.txt", "docs/a.txt", "docs"},
        {"relative name with a folder", "docs/b.txt", "text\n", 0644, "", "docs/b.txt",
         "docs/b.txt", "docs"},
        {"name without a folder", "docs/c.txt", "text\n", 0644, "docs", "c.txt", "docs/c.txt",
         "docs"},
        {"name beginning with a dash", "docs/-n.txt", "text\n", 0644, "docs", "-n.txt",
         "docs/-n.txt", "docs"},
        {"shell metacharacters", "docs/a; $(touch pwned) | b & c`touch pwned`.txt", "text\n", 0644,
         "docs", "a; $(touch pwned) | b & c`touch pwned`.txt",
         "docs/a; $(touch pwned) | b & c`touch pwned`.txt", "docs"},
        {"quotes and a percent sign", "docs/it's \"100%\" %f.txt", "text\n", 0644, "docs",
         "it's \"100%\" %f.txt", "docs/it's \"100%\" %f.txt", "docs"},
        {"executable text copied from elsewhere", "docs/notes", "plain words\n", 0755, "docs",
         "notes", "docs/notes", "docs"},
        {"script without the execute bit", "docs/setup.sh", "#!/bin/sh\necho hi\n", 0644, "docs",
         "setup.sh", "docs/setup.sh", "docs"},
        {"a name with blanks", "my docs/a letter.txt", "text\n", 0644, "", "my docs/a letter.txt",
         "my docs/a letter.txt", "my docs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        desktop_.WriteFile(c.file, c.content, c.mode);
        // Without this, WaitForRecord would return the previous row's record at once and the row
        // would be judged by it.
        desktop_.ForgetRecord();
        const auto output = Run({UnderRoot(desktop_.root(), c.name)}, "", desktop_.Path(c.current));
        EXPECT_EQ(output, kLaunched);
        const auto record = desktop_.WaitForRecord();
        // Leaves the test when nothing was recorded, since the lines below dereference the record.
        ASSERT_TRUE(record.has_value()) << "Recorder did not start";
        EXPECT_EQ(record->directory, desktop_.Path(c.directory));
        // Comparing with a vector of one element also catches a name split at its blanks into
        // several arguments.
        EXPECT_EQ(record->arguments, std::vector<std::string>{desktop_.Path(c.received)});
        ExpectNoChildLeft();
    }
    // A shell that read the row with "touch pwned" in its name would have created this file in its
    // working directory, either the document's folder or the root.
    EXPECT_FALSE(desktop_.Exists("docs/pwned"));
    EXPECT_FALSE(desktop_.Exists("pwned"));
}

TEST_F(RunDesktopOpener, ANameWithBlanksReadAtThePromptOpensInItsFolder) {
    desktop_.WriteFile("my docs/notes for today.txt", "text\n");
    const auto output = Run({}, "my docs/notes for today.txt\n", desktop_.root());
    // The typed line is input and is not echoed, so the sentence follows the prompt directly.
    EXPECT_EQ(output, std::string(kPrompt) + kLaunched);
    const auto record = desktop_.WaitForRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->directory, desktop_.Path("my docs"));
    EXPECT_EQ(record->arguments,
              std::vector<std::string>{desktop_.Path("my docs/notes for today.txt")});
}

// The application gets the file the system means by the name, even where ".." follows a
// symbolic link (a simplification by the text alone would name root/letter.txt).
TEST_F(RunDesktopOpener, ParentStepsAfterALinkNameTheSameFile) {
    desktop_.MakeFolder("docs/deep");
    desktop_.MakeSymlink("shortcut", desktop_.Path("docs/deep"));
    // Both letters exist, so picking the wrong one would still launch without an error, and the
    // difference shows in the record alone. The link leads to docs/deep, whose parent is docs, so
    // docs/letter.txt is the right one.
    desktop_.WriteFile("letter.txt", "a different letter\n");
    const auto output = Run({desktop_.Path("shortcut/../letter.txt")}, "", desktop_.root());
    EXPECT_EQ(output, kLaunched);
    const auto record = desktop_.WaitForRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->directory, desktop_.Path("docs"));
    EXPECT_EQ(record->arguments, std::vector<std::string>{desktop_.Path("docs/letter.txt")});
}

// Needs no content, mode or arguments: each row's file is the recording script with its default
// mode 0755, started with nothing after its name. The file also gives the $0 that is expected.
struct ProgramCase {
    const char* what;
    const char* file;
    const char* current;
    const char* name;
    const char* directory;
};

TEST_F(RunDesktopOpener, AProgramStartsDirectlyInItsFolder) {
    const ProgramCase cases[] = {
        {"absolute name", "tools/record.sh", "", "@/tools/record.sh", "tools"},
        {"name without a folder", "tools/here.sh", "tools", "here.sh", "tools"},
        {"relative name with a folder", "tools/sub/deep.sh", "tools", "sub/deep.sh", "tools/sub"},
        {"name beginning with a dash", "tools/-x", "tools", "-x", "tools"},
        {"shell metacharacters", "tools/a; $(touch pwned) | b &", "tools",
         "a; $(touch pwned) | b &", "tools"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        desktop_.WriteRecordingScript(c.file);
        desktop_.ForgetRecord();
        const auto output = Run({UnderRoot(desktop_.root(), c.name)}, "", desktop_.Path(c.current));
        EXPECT_EQ(output, kLaunched);
        const auto record = desktop_.WaitForRecord();
        ASSERT_TRUE(record.has_value()) << "the program did not start";
        EXPECT_EQ(record->directory, desktop_.Path(c.directory));
        EXPECT_EQ(record->program, desktop_.Path(c.file));  // started by its absolute path
        EXPECT_TRUE(record->arguments.empty());
        ExpectNoChildLeft();
    }
    // The row with "touch pwned" has tools both as its current directory and as its program's
    // folder, so a shell would have left the file there.
    EXPECT_FALSE(desktop_.Exists("tools/pwned"));
}

// A minimal ELF header for a machine no Linux runs (e_machine 0xBEEF).
std::string ForeignElfImage() {
    std::string image(64, '\0');
    // The literal is split after \x7f because "E" is a hexadecimal digit and would otherwise
    // become part of the escape. The 7 bytes replace 7 zero bytes, so the image stays 64 bytes
    // long.
    image.replace(0, 7,
                  "\x7f"
                  "ELF\x02\x01\x01");
    image[16] = 2;  // ET_EXEC
    // The low byte comes first: 0xEF at 18 and 0xBE at 19 read as 0xBEEF.
    image[18] = '\xef';
    image[19] = '\xbe';
    image[20] = 1;  // EV_CURRENT
    return image;
}

TEST_F(RunDesktopOpener, FailuresPrintTheirSentence) {
    struct Case {
        const char* what;
        const char* name;  // under the root
        const char* sentence;
    };
    desktop_.WriteFile("odd/picture.png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest", 0644);
    desktop_.WriteFile("odd/foreign", ForeignElfImage(), 0755);
    desktop_.WriteFile("odd/orphan.sh", "#!/nonexistent/interpreter\n", 0755);
    // The same bytes as odd/foreign without the execute bit: it is taken for a document and fails
    // for want of an association, not as an invalid program.
    desktop_.WriteFile("odd/image", ForeignElfImage(), 0644);
    const Case cases[] = {
        {"missing file", "docs/absent.txt", "The specified file was not found."},
        {"missing folder", "nowhere/absent.txt", "The path was not found."},
        {"a file where a folder should be", "docs/letter.txt/absent.txt",
         "The path was not found."},
        {"type without an application", "odd/picture.png",
         "No association could be found for the specified file, therefore the file cound not "
         "be run."},
        {"program image that cannot be executed by the user", "odd/image",
         "No association could be found for the specified file, therefore the file cound not "
         "be run."},
        {"image for another machine", "odd/foreign", "The file is not a valid Win32 file."},
        {"script whose interpreter is missing", "odd/orphan.sh",
         "A required DLL file could not be found, therefore the file cound not be run."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each name is given once as an argument and once at the prompt, and both ways have to end
        // in the same sentence.
        EXPECT_EQ(Run({desktop_.Path(c.name)}, "", desktop_.root()),
                  std::string(c.sentence) + "\n");
        EXPECT_EQ(Run({}, desktop_.Path(c.name) + "\n", desktop_.root()),
                  std::string(kPrompt) + c.sentence + "\n");
    }
    // A start that fails, as with the foreign image or the missing interpreter, must not leave a
    // child behind either.
    ExpectNoChildLeft();
}

TEST_F(RunDesktopOpener, AFileTheUserMayNotOpenIsRefused) {
    if (RunningAsRoot()) {
        GTEST_SKIP() << "root passes every permission check";
    }
    const std::string denied = "Access has been denied to the specified file.\n";
    desktop_.WriteFile("locked/secret.txt", "text\n", 0000);
    desktop_.WriteFile("closed/inside.txt", "text\n", 0644);
    // Done after the file inside is written, because the folder cannot be entered from here on.
    // This file is readable itself and is refused for its folder, unlike the one in locked.
    chmod(desktop_.Path("closed").c_str(), 0000);
    EXPECT_EQ(Run({desktop_.Path("locked/secret.txt")}, "", desktop_.root()), denied);
    EXPECT_EQ(Run({desktop_.Path("closed/inside.txt")}, "", desktop_.root()), denied);
    // Opens the folder again so that its content can be reached and removed. The checks above are
    // EXPECT and not ASSERT, so this line is reached even when they fail.
    chmod(desktop_.Path("closed").c_str(), 0755);
}

TEST(RunIsProgram, ByExecuteBitAndContent) {
    auto& desktop = DesktopEnvironment::Get();
    struct Case {
        const char* file;
        std::string content;
        unsigned mode;
        bool program;
    };
    // The content is judged by how it begins and not by whether it could run, so the image for a
    // foreign machine counts as a program. The one-byte and empty files end before a whole "#!"
    // could be read.
    const Case cases[] = {
        {"kinds/script", "#!/bin/sh\n", 0755, true},
        {"kinds/elf", ForeignElfImage(), 0700, true},
        {"kinds/text", "echo hi\n", 0755, false},
        {"kinds/short", "#", 0755, false},
        {"kinds/empty", "", 0755, false},
        {"kinds/plain-script", "#!/bin/sh\n", 0644, false},
    };
    for (const auto& c : cases) {
        desktop.WriteFile(c.file, c.content, c.mode);
        EXPECT_EQ(IsProgram(desktop.Path(c.file)), c.program) << c.file;
    }
    // Folders usually carry execute bits too, so the bit alone must not be enough.
    desktop.MakeFolder("kinds/folder");
    EXPECT_FALSE(IsProgram(desktop.Path("kinds/folder")));
    EXPECT_FALSE(IsProgram(desktop.Path("kinds/absent")));
}

// Deeper than PATH_MAX, reached one step at a time since no single call takes such a path.
TEST(RunCurrentDirectory, IsReadWholeWhateverItsLength) {
    const auto before = CurrentDirectory();
    ASSERT_TRUE(before.has_value());
    auto& desktop = DesktopEnvironment::Get();
    desktop.MakeFolder("deep");
    ASSERT_EQ(chdir(desktop.Path("deep").c_str()), 0);
    std::string expected = desktop.Path("deep");
    const std::string step(200, 's');
    // Each step adds a slash and 200 characters, so 30 steps add 6030, beyond the 4096 of PATH_MAX
    // on Linux.
    for (int depth = 0; depth < 30; ++depth) {
        // EEXIST is accepted because the desktop outlives the test, and a repetition in the same
        // process finds the folders already made.
        ASSERT_TRUE(mkdir(step.c_str(), 0755) == 0 || errno == EEXIST);
        ASSERT_EQ(chdir(step.c_str()), 0);
        expected += "/" + step;
    }
    const auto current = CurrentDirectory();
    // Goes back before the comparisons, as the current directory belongs to the whole process and
    // later tests would otherwise start from the deep folder.
    ASSERT_EQ(chdir(before->c_str()), 0);
    ASSERT_GT(expected.size(), 6000u);
    EXPECT_EQ(current, expected);
}

}  // namespace
}  // namespace run
