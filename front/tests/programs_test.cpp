// The built programs as a user starts them: directly, or through a staged front command that
// finds them in its libexec folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "velmora/testing/program_run.h"
#include "velmora/testing/temporary_folder.h"
#include "velmora/text_layout.h"

namespace {

using velmora::testing::BuiltProgram;
using velmora::testing::ProgramOptions;
using velmora::testing::ReadFile;
using velmora::testing::TemporaryFolder;

// The tools whose programs this build makes.
const char* const kTools[] = {VELMORA_BUILT_PROGRAMS};

std::string FrontProgram() {
    return BuiltProgram("front").substr(0, BuiltProgram("front").rfind('/')) + "/velmora";
}

struct ProgramOutput {
    int status;
    std::string out;
    std::string err;
};

ProgramOutput RunIn(const TemporaryFolder& folder, const std::string& program,
                    ProgramOptions options) {
    options.output = folder.Path("out");
    options.error = folder.Path("err");
    const int status = velmora::testing::RunProgram(program, options);
    return {status, ReadFile(folder.Path("out")), ReadFile(folder.Path("err"))};
}

// A help or version that cannot be written is a failed output like any other.
TEST(Programs, HelpAndVersionIntoAFullDeviceFail) {
    std::vector<std::pair<std::string, std::string>> programs{{"velmora", FrontProgram()}};
    for (const char* tool : kTools) {
        programs.emplace_back(tool, BuiltProgram(tool));
    }
    TemporaryFolder folder;
    for (const auto& [name, program] : programs) {
        for (const char* option : {"--help", "-h", "--version", "-V"}) {
            ProgramOptions options;
            options.arguments = {option};
            options.error = folder.Path("err");
            options.output = "/dev/full";
            const int status = velmora::testing::RunProgram(program, options);
            // Ermino's failed output is 2: its 1 tells a script that nothing was found.
            EXPECT_EQ(status, name == "ermino" ? 2 : 1) << name << ' ' << option;
            EXPECT_EQ(ReadFile(folder.Path("err")),
                      name + ": write error: No space left on device\n")
                << name << ' ' << option;
        }
    }
}

// Every line of standard output no wider than a terminal of 80 columns.
void ExpectFitsTheTerminal(const std::string& out) {
    EXPECT_NE(out, "");
    std::size_t start = 0;
    while (start < out.size()) {
        const auto end = std::min(out.find('\n', start), out.size());
        const std::string line = out.substr(start, end - start);
        EXPECT_LE(velmora::TerminalWidth(line), velmora::kTerminalColumns) << line;
        start = end + 1;
    }
}

// bin/velmora (a copy, as installed) and libexec/velmora/TOOL beside it.
class StagedTree {
  public:
    StagedTree() {
        const std::string front = folder_.MakeFolder("bin") + "/velmora";
        std::filesystem::copy_file(FrontProgram(), front);
        chmod(front.c_str(), 0755);
        folder_.MakeFolder("libexec/velmora");
        for (const char* tool : kTools) {
            folder_.MakeSymlink(std::string("libexec/velmora/") + tool, BuiltProgram(tool));
        }
    }
    std::string Front() const { return folder_.Path("bin/velmora"); }
    const TemporaryFolder& folder() const { return folder_; }

  private:
    TemporaryFolder folder_;
};

// Every program's help, started directly or through velmora (which makes its usage lines
// longer by the "velmora " they name), fits the terminal; so does velmora's own.
TEST(Programs, HelpFitsEightyColumns) {
    StagedTree tree;
    ProgramOptions options;
    options.arguments = {"--help"};
    SCOPED_TRACE("velmora");
    ExpectFitsTheTerminal(RunIn(tree.folder(), tree.Front(), options).out);
    for (const char* tool : kTools) {
        SCOPED_TRACE(tool);
        options.arguments = {"--help"};
        ExpectFitsTheTerminal(RunIn(tree.folder(), BuiltProgram(tool), options).out);
        options.arguments = {tool, "--help"};
        ExpectFitsTheTerminal(RunIn(tree.folder(), tree.Front(), options).out);
    }
}

struct HintCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* outStart;  // what standard output begins with
    const char* err;       // all of standard error
};

void PrintTo(const HintCase& c, std::ostream* out) {
    *out << c.name;
}

class FrontHints : public ::testing::TestWithParam<HintCase> {};

// Through velmora, every text that tells the user what to type names "velmora TOOL"; the
// messages keep the tool's own name.
TEST_P(FrontHints, NameWhatTheUserTypes) {
    const HintCase& c = GetParam();
    StagedTree tree;
    ProgramOptions options;
    options.arguments = c.arguments;
    const ProgramOutput run = RunIn(tree.folder(), tree.Front(), options);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out.substr(0, std::string(c.outStart).size()), c.outStart) << run.out;
    EXPECT_EQ(run.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, FrontHints,
    ::testing::Values(
        HintCase{"UnknownOption",
                 {"tidrak", "--bogus"},
                 2,
                 "",
                 "tidrak: unknown option '--bogus'\nTry 'velmora tidrak --help'.\n"},
        HintCase{"MistypedOption",
                 {"tidrak", "--projetcs", "."},
                 2,
                 "",
                 "tidrak: unknown option '--projetcs'; did you mean '--projects'?\n"
                 "Try 'velmora tidrak --help'.\n"},
        HintCase{"MistypedTool",
                 {"tidark", "."},
                 2,
                 "",
                 "velmora: 'tidark' is not a tool of the collection; did you mean 'tidrak'?\n"
                 "Try 'velmora --help'.\n"},
        HintCase{"ExplainWithoutAFile",
                 {"run", "-n"},
                 2,
                 "",
                 "run: option '-n' needs a FILENAME\nTry 'velmora run --help'.\n"},
        HintCase{"Help", {"comment", "--help"}, 0, "usage: velmora comment [--append]", ""},
        HintCase{"InfosUsage",
                 {"info", "--all", "a", "b"},
                 2,
                 "",
                 "usage: velmora info [--] FILE\n       velmora info --all [--] FILE\n"
                 "       velmora info --json [--] FILE...\n\noptions:\n"
                 "  --all   print the fixed part, the translations and every string table\n"
                 "  --json  print the same as one JSON object a line, for each FILE\n"},
        HintCase{"RunsHelp", {"run", "-h"}, 0, "usage: velmora run [--] FILENAME\n", ""},
        HintCase{"Version", {"murkel", "-V"}, 0, "murkel 1.", ""}),
    [](const auto& entry) { return std::string(entry.param.name); });

TEST(FrontHints, StartedDirectlyTheProgramNamesItself) {
    TemporaryFolder folder;
    ProgramOptions options;
    options.arguments = {"--bogus"};
    const ProgramOutput run = RunIn(folder, BuiltProgram("tidrak"), options);
    EXPECT_EQ(run.err, "tidrak: unknown option '--bogus'\nTry 'tidrak --help'.\n");
}

#ifdef VELMORA_DIALOGS_BUILT
TEST(FrontHints, NoDisplayLineNamesTheFrontCommand) {
    StagedTree tree;
    ProgramOptions options;
    options.arguments = {"tidrak"};
    options.environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
    const ProgramOutput run = RunIn(tree.folder(), tree.Front(), options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "tidrak: no display to open the dialog on; the command line works without one: "
              "velmora tidrak --help\n");
}
#endif

// Without /proc the front command cannot tell where it lies: it looks in the folder it was
// installed into, never relative to the folder the user stands in, even where a libexec
// folder lies there (the staged tree's own, seen from its bin folder).
TEST(FrontLookup, WithoutProcUsesTheInstalledFolderNotTheCurrentOne) {
    if (!velmora::testing::CanHideProc()) {
        GTEST_SKIP() << "/proc cannot be hidden from the program here";
    }
    const std::string installed = std::string(VELMORA_INSTALLED_PROGRAMS) + "/tidrak";
    if (access(installed.c_str(), F_OK) == 0) {
        GTEST_SKIP() << "the collection is installed in " << VELMORA_INSTALLED_PROGRAMS;
    }
    StagedTree tree;
    const int bin = open(tree.folder().Path("bin").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ProgramOptions options;
    options.arguments = {"tidrak", "--version"};
    options.argumentZero = "velmora";  // as a shell passes it when it found velmora on the PATH
    options.workingFolder = bin;
    const ProgramOutput withProc = RunIn(tree.folder(), tree.Front(), options);
    EXPECT_EQ(withProc.status, 0) << withProc.err;
    EXPECT_EQ(withProc.out.substr(0, 7), "tidrak ");

    options.withoutProc = true;
    const ProgramOutput withoutProc = RunIn(tree.folder(), tree.Front(), options);
    close(bin);
    EXPECT_EQ(withoutProc.status, 127);
    EXPECT_EQ(withoutProc.out, "");
    EXPECT_EQ(withoutProc.err, "velmora: " + installed + ": No such file or directory\n");
}

}  // namespace
