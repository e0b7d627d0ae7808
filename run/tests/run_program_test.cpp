// The built program itself: its output and its exit status, which is 0 in every case.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "desktop_environment.h"
#include "run/command_line.h"
#include "run/launcher.h"

extern char** environ;

namespace run {
namespace {

using testing::DesktopEnvironment;

struct Outcome {
    int status = -1;
    std::string out;
};

enum class Output { Read, Closed };

// Feeds a program that may end without reading its input: the broken pipe then fails the write
// instead of ending the test process with SIGPIPE.
void WriteInput(int descriptor, const std::string& input) {
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &brokenPipe, &previous);
    if (write(descriptor, input.data(), input.size()) < 0 && errno == EPIPE) {
        const timespec noWait{};
        sigtimedwait(&brokenPipe, nullptr, &noWait);  // the signal the write left pending
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Starts the program with the arguments, feeds it the input and collects its output (or
// closes the reading end first, so that every write of the program fails).
Outcome RunProgram(const std::vector<std::string>& arguments, const std::string& input,
                   const std::string& directory, Output output = Output::Read) {
    std::array<int, 2> toChild{};
    std::array<int, 2> fromChild{};
    if (pipe2(toChild.data(), O_CLOEXEC) != 0 || pipe2(fromChild.data(), O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

    std::vector<std::string> words{RUN_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    if (output == Output::Closed) {
        close(fromChild[0]);
        fromChild[0] = -1;
    }
    pid_t child = -1;
    const int spawned = posix_spawn(&child, RUN_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    Outcome outcome;
    if (spawned == 0) {
        WriteInput(toChild[1], input);
    }
    close(toChild[1]);
    std::array<char, 4096> buffer{};
    ssize_t count = 0;
    while (fromChild[0] >= 0 && (count = read(fromChild[0], buffer.data(), buffer.size())) > 0) {
        outcome.out.append(buffer.data(), static_cast<std::size_t>(count));
    }
    if (fromChild[0] >= 0) {
        close(fromChild[0]);
    }
    if (spawned == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        outcome.status = status;
    }
    return outcome;
}

// -h, --help, -V and --version alone answer as every tool of the collection does.
TEST(RunProgram, TakesTheStandardOptions) {
    auto& desktop = DesktopEnvironment::Get();
    const std::string version = velmora::cli::VersionText(CommandLineDeclaration()) + "\n";
    const struct {
        const char* argument;
        std::string outStart;
    } cases[] = {
        {"-h", "usage: run [--] FILENAME\n"},
        {"--help", "usage: run [--] FILENAME\n"},
        {"-V", version},
        {"--version", version},
    };
    for (const auto& c : cases) {
        const auto outcome = RunProgram({c.argument}, "", desktop.Path(""));
        EXPECT_EQ(outcome.out.substr(0, c.outStart.size()), c.outStart) << c.argument;
        EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
            << c.argument << ": status " << outcome.status;
    }
}

TEST(RunProgram, PrintsItsSentenceAndAlwaysEndsWithStatusZero) {
    auto& desktop = DesktopEnvironment::Get();
    desktop.WriteFile("program/letter.txt", "text\n");
    desktop.WriteFile("program/picture.png", std::string("\x89PNG\r\n\x1a\n", 8), 0644);
    const std::string prompt(kPrompt);
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        std::string out;
    };
    const Case cases[] = {
        {{"?"}, "", std::string(kHelp)},
        {{"?anything"}, "", std::string(kHelp)},
        {{"absent.txt"}, "", "The specified file was not found.\n"},
        {{"nowhere/absent.txt"}, "", "The path was not found.\n"},
        {{"picture.png"},
         "",
         "No association could be found for the specified file, therefore the file cound not be "
         "run.\n"},
        {{}, "", prompt + "\n"},
        {{}, "\n", prompt + "The specified file was not found.\n"},
        {{"one", "two"}, "absent.txt\n", prompt + "The specified file was not found.\n"},
        // Only the option followed by exactly one file explains; the rest is read as before.
        {{"--explain"}, "", "The specified file was not found.\n"},
        {{"-n"}, "", "The specified file was not found.\n"},
        {{"--explain=letter.txt"}, "", "The specified file was not found.\n"},
        {{"-n", "letter.txt", "picture.png"},
         "absent.txt\n",
         prompt + "The specified file was not found.\n"},
        // "--" before a name that starts with a dash, or with '?', makes it the name.
        {{"--", "-h"}, "", "The specified file was not found.\n"},
        {{"--", "?"}, "", "The specified file was not found.\n"},
        {{"--"}, "absent.txt\n", prompt + "The specified file was not found.\n"},
        {{"-x"}, "", "The specified file was not found.\n"},
    };
    for (const auto& c : cases) {
        const auto outcome = RunProgram(c.arguments, c.input, desktop.Path("program"));
        EXPECT_EQ(outcome.out, c.out) << c.input;
        EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
            << "status " << outcome.status;
    }
}

TEST(RunProgram, AClosedOutputDoesNotChangeTheStatus) {
    auto& desktop = DesktopEnvironment::Get();
    desktop.MakeFolder("program");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"?"}, {"absent.txt"}, {}}) {
        const auto outcome =
            RunProgram(arguments, "absent.txt\n", desktop.Path("program"), Output::Closed);
        EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
            << "status " << outcome.status;
    }
}

// What the program starts runs in the file's folder, and does not inherit the launcher's own
// indifference to a broken pipe.
TEST(RunProgram, StartsADocumentOrAProgramAndReturns) {
    auto& desktop = DesktopEnvironment::Get();
    desktop.WriteFile("program/letter.txt", "text\n");
    desktop.WriteRecordingScript("program/tool");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"letter.txt", {desktop.Path("program/letter.txt")}},
        {"tool", {}},
    };
    for (const auto& c : cases) {
        desktop.ForgetRecord();
        const auto outcome = RunProgram({c.name}, "", desktop.Path("program"));
        EXPECT_EQ(outcome.out, "application launched successfully !\n");
        EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0);
        const auto record = desktop.WaitForRecord();
        ASSERT_TRUE(record.has_value()) << c.name;
        EXPECT_EQ(record->directory, desktop.Path("program"));
        EXPECT_EQ(record->arguments, c.arguments);
        EXPECT_FALSE(record->ignoresBrokenPipe) << c.name;
    }
}

}  // namespace
}  // namespace run
