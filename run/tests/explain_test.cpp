// `run --explain`: the request, the lines and their statuses against a stand-in; the command
// line that GIO executes, compared with what GIO really starts; and the built program in the
// test desktop, whose command lines a shell must read back into the arguments run gives.
#include "run/explain.h"

#include <gio/gdesktopappinfo.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

#include "desktop_environment.h"
#include "run/desktop_explainer.h"
#include "velmora/terminal_text.h"
#include "velmora/testing/program_run.h"
#include "velmora/testing/shell_read_back.h"
#include "velmora/testing/temporary_folder.h"

namespace run {
namespace {

using testing::DesktopEnvironment;
using testing::Record;

// "@" in a text stands for the test desktop's root.
std::string UnderRoot(std::string text) {
    const std::string& root = DesktopEnvironment::Get().root();
    // The search goes on behind the inserted root, so an "@" in the root's own path is neither
    // replaced nor able to keep the loop running forever.
    for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at + root.size())) {
        text.replace(at, 1, root);
    }
    return text;
}

// Whatever follows the option is taken as a name without a look at it: a second "-n" and an empty
// text both count, and the empty one is turned down later, by ExplainCommandLine. The option
// joined to its file with "=", in second place, or in another letter case is no request.
TEST(RunExplainRequest, IsTheOptionFollowedByExactlyOneFile) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> file;
    } cases[] = {
        {{"--explain", "notes.txt"}, "notes.txt"},
        {{"-n", "my notes.txt"}, "my notes.txt"},
        {{"-n", "-n"}, "-n"},
        {{"--explain", ""}, ""},
        {{"--explain"}, std::nullopt},
        {{"-n"}, std::nullopt},
        {{"--explain=notes.txt"}, std::nullopt},
        {{"-n", "a", "b"}, std::nullopt},
        {{"notes.txt", "-n"}, std::nullopt},
        {{"--Explain", "notes.txt"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExplainRequest(c.arguments), c.file) << ::testing::PrintToString(c.arguments);
    }
}

// Gives the same prepared outcome to each call and keeps what it was asked, so the printing and
// the handling of names are tested without GIO or real files.
class StandInExplainer final : public Explainer {
  public:
    explicit StandInExplainer(ExplainOutcome outcome) : outcome_(std::move(outcome)) {}
    ExplainOutcome Explain(const std::string& path, const std::string& workingDirectory) override {
        asked.push_back({path, workingDirectory});
        return outcome_;
    }
    // File path first, folder second, one pair for each call. It stays empty when
    // ExplainCommandLine turns the name down before asking.
    std::vector<std::pair<std::string, std::string>> asked;

  private:
    ExplainOutcome outcome_;
};

// The base the cases copy and alter: a complete answer with an entry, a command and no failure,
// for which ExplainCommandLine gives status 0.
Explanation TextFileExplanation() {
    Explanation explanation;
    explanation.contentType = "text/plain";
    explanation.typeDescription = "plain text document";
    explanation.program = Explanation::Program::Entry;
    explanation.entryId = "org.gnome.TextEditor.desktop";
    explanation.entryName = "Text Editor";
    explanation.command = {"gnome-text-editor", "/home/u/notes/todo.txt"};
    explanation.folder = "/home/u/notes";
    return explanation;
}

// Serves both as the result of a call and as the expectation in the case table.
struct Written {
    int status;
    std::string out;
    std::string err;
};

// Runs ExplainCommandLine against string streams, keeping the two outputs apart so that a message
// on the wrong stream shows up as a difference.
Written ExplainWith(Explainer& explainer, const std::string& name,
                    const std::optional<std::string>& currentDirectory = "/home/u") {
    std::ostringstream out;
    std::ostringstream err;
    const int status = ExplainCommandLine(name, explainer, currentDirectory, out, err);
    return {status, out.str(), err.str()};
}

// Each case is one outcome of the explainer with the exact text on both streams. Status 1 is
// reached in three ways: no program was chosen, the chosen entry has a command failure, or there
// is no explanation at all. Only in the last is the output empty.
TEST(RunExplainCommandLine, WritesTheLinesAndTellsByTheStatus) {
    Explanation entry = TextFileExplanation();
    Explanation itself = entry;
    // The entry's id and name remain from the copy; ProgramLine does not read them for Itself, so
    // they must not appear in the expected text.
    itself.program = Explanation::Program::Itself;
    itself.command = {"/home/u/notes/build it.sh"};
    Explanation none = entry;
    none.program = Explanation::Program::None;
    none.command.clear();
    // The program is still Entry, so the status 1 expected here comes from the command failure and
    // not from a missing program.
    Explanation unreadable = entry;
    unreadable.command.clear();
    unreadable.commandFailure = "its Exec line cannot be read: no closing quote";
    Explanation hostile = entry;
    hostile.entryName = "Editor\x1b]0;owned\x07";
    hostile.command = {"editor", "/home/u/notes/a\nb\x1b[2J.txt"};
    hostile.folder = "/home/u/\xe2\x80\xaeton";
    const std::string typeLine = "type: text/plain (plain text document)\n";
    const std::string folderLine = "folder: /home/u/notes\n";
    const struct {
        const char* what;
        ExplainOutcome outcome;
        Written written;
    } cases[] = {
        {"an entry opens it",
         {entry},
         {0,
          typeLine + "program: org.gnome.TextEditor.desktop (Text Editor)\n" +
              "command: gnome-text-editor /home/u/notes/todo.txt\n" + folderLine,
          ""}},
        {"a program",
         {itself},
         {0,
          typeLine + "program: the file itself (executable)\n" +
              "command: '/home/u/notes/build it.sh'\n" + folderLine,
          ""}},
        {"no program", {none}, {1, typeLine + "program: none\n" + folderLine, ""}},
        {"an entry without a usable command",
         {unreadable},
         {1, typeLine + "program: org.gnome.TextEditor.desktop (Text Editor)\n" + folderLine,
          "run: org.gnome.TextEditor.desktop: its Exec line cannot be read: no closing quote\n"}},
        {"texts that would drive the terminal",
         {hostile},
         {0,
          typeLine + "program: org.gnome.TextEditor.desktop (Editor\\x1b]0;owned\\x07)\n" +
              "command: editor $'/home/u/notes/a\\nb\\E[2J.txt'\n" + "folder: /home/u/\\u202eton\n",
          ""}},
        {"no such file",
         {std::nullopt, ENOENT},
         {1, "", "run: notes/todo.txt: No such file or directory\n"}},
        {"a folder that may not be entered",
         {std::nullopt, EACCES},
         {1, "", "run: notes/todo.txt: Permission denied\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StandInExplainer explainer(c.outcome);
        const Written written = ExplainWith(explainer, "notes/todo.txt");
        EXPECT_EQ(written.status, c.written.status);
        EXPECT_EQ(written.out, c.written.out);
        EXPECT_EQ(written.err, c.written.err);
    }
}

// The file and the folder are those `run FILE` would open and start in.
TEST(RunExplainCommandLine, TakesTheNameAsRunTakesIt) {
    const struct {
        std::string name;
        std::optional<std::string> current;
        std::vector<std::pair<std::string, std::string>> asked;
        std::string err;
    } cases[] = {
        {"notes/todo.txt", "/home/u", {{"/home/u/notes/todo.txt", "/home/u/notes"}}, ""},
        {"todo.txt", "/home/u", {{"/home/u/todo.txt", "/home/u"}}, ""},
        {"/todo.txt", "/home/u", {{"/todo.txt", "/"}}, ""},
        {"/etc/hosts", std::nullopt, {{"/etc/hosts", "/etc"}}, ""},
        {"todo.txt", std::nullopt, {}, "run: todo.txt: No such file or directory\n"},
        {"", "/home/u", {}, "run: '': No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandInExplainer explainer({TextFileExplanation()});
        const Written written = ExplainWith(explainer, c.name, c.current);
        EXPECT_EQ(explainer.asked, c.asked);
        EXPECT_EQ(written.err, c.err);
    }
}

// Launches the entry for the file through GIO, as run does, and gives what was started.
std::optional<Record> RecordOfLaunch(const std::string& entryFile, const std::string& path) {
    auto& desktop = DesktopEnvironment::Get();
    // Must come before the launch: a record left by an earlier start would otherwise be taken for
    // that of this one.
    desktop.ForgetRecord();
    GDesktopAppInfo* entry = g_desktop_app_info_new_from_filename(entryFile.c_str());
    if (entry == nullptr) {
        return std::nullopt;
    }
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    // A list of one element held on the stack, so there is no list to free afterwards; its data is
    // the URI, which has to live until the launch call has returned.
    GList uris{uri, nullptr, nullptr};
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
        entry, &uris, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Released before the result is looked at, so that both returns below leave nothing behind.
    g_free(uri);
    g_object_unref(file);
    g_object_unref(entry);
    if (!launched) {
        return std::nullopt;
    }
    // GIO does not wait for the program, so a successful launch only means that a record may be on
    // its way; the wait gives up after its default limit.
    return desktop.WaitForRecord();
}

// The command told for the entry is the one GIO executes when it launches the entry itself.
void ExpectGioStarts(const EntryCommand& command, const std::string& entryFile,
                     const std::string& documentPath) {
    // The launch happens here, after the command was worked out by the caller, so PATH and the
    // entry's file must still be as they were then.
    const auto record = RecordOfLaunch(entryFile, documentPath);
    // The fatal checks protect the lines below, which read the record and the first word of the
    // command.
    ASSERT_TRUE(record.has_value()) << "GIO started nothing";
    ASSERT_FALSE(command.arguments.empty());
    EXPECT_EQ(record->program, command.arguments.front());
    EXPECT_EQ(record->arguments,
              std::vector<std::string>(command.arguments.begin() + 1, command.arguments.end()));
}

// PATH for the length of a test.
class SearchPath {
  public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // need not stay valid once the variable changes. Both CommandOfEntryFile and the launch
    // through GIO look programs up in this process's PATH, so the object has to outlive both.
    explicit SearchPath(const std::string& path) : previous_(getenv("PATH")) {
        setenv("PATH", path.c_str(), 1);
    }
    ~SearchPath() { setenv("PATH", previous_.c_str(), 1); }

  private:
    std::string previous_;
};

// "@R" stands for Recorder, "@T" for the stand-in terminal, "@E" for the entry's file, "@F" for
// the document's path, "@D" for its folder, "@N" for its name and "@U" for its URI.
std::string Substitute(std::string text,
                       const std::vector<std::pair<std::string, std::string>>& values) {
    // The pairs are applied one after another, and a later pair also searches the text that
    // earlier ones put in. No value may therefore contain a key that comes after it. Within one
    // pair the search skips the inserted value, so a value holding its own key does no damage.
    for (const auto& [key, value] : values) {
        for (auto at = text.find(key); at != std::string::npos;
             at = text.find(key, at + value.size())) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

// Checks each command twice: against words written out by hand, and against what a real launch of
// the same entry records. The first shows which rule a case is about; the second shows that the
// rule is GIO's and not merely this code's.
TEST(RunEntryCommand, FillsTheFieldCodesAsGioDoesWhenItLaunches) {
    auto& desktop = DesktopEnvironment::Get();
    // The first terminal GIO looks for, so that no real one on the machine is taken instead.
    desktop.WriteRecordingScript("terminals/gnome-terminal");
    const SearchPath path(desktop.Path("terminals") + ":" + getenv("PATH"));
    // The name combines what goes wrong easily: a leading dash, a single quote, blanks, double
    // quotes and a "#". FieldCodes keeps a URI with an anchor as a URI, but this "#" is written
    // %23 in the URI, so it is not mistaken for one and %u still gives the path.
    desktop.WriteFile("codes/-it's a \"#1\" file.txt", "text\n");
    const std::string documentPath = desktop.Path("codes/-it's a \"#1\" file.txt");
    // In the URI the blank is %20, the double quote %22 and the "#" %23, while the single quote
    // stays as it is. These percent signs are not read as field codes, because Expand walks over
    // the Exec text and never over the values it has filled in.
    std::vector<std::pair<std::string, std::string>> values{
        {"@R", desktop.Path("bin/recorder")},
        {"@T", desktop.Path("terminals/gnome-terminal")},
        {"@F", documentPath},
        {"@D", desktop.Path("codes")},
        {"@N", "-it's a \"#1\" file.txt"},
        {"@U", "file://" + desktop.Path("codes/-it's%20a%20%22%231%22%20file.txt")},
    };
    // A code that gives nothing leaves only blanks, which the parser drops: "@R %F %f %u" becomes
    // the program, the quoted path and two blanks, hence two words. In the case inside quotes, the
    // path arrives with its own single quotes, which are plain characters between double quotes,
    // and so is the '\'' that stands for the apostrophe. The double quote before #1 then ends the
    // quoted part and the one after it opens it again, so both vanish and the text remains one
    // word.
    const struct {
        const char* what;
        const char* keys;  // the entry's lines after Type and Name
        std::vector<std::string> command;
    } cases[] = {
        {"%f", "Exec=@R %f", {"@R", "@F"}},
        {"%F", "Exec=@R --files %F", {"@R", "--files", "@F"}},
        {"%u gives the path", "Exec=@R %u", {"@R", "@F"}},
        {"%U gives the path", "Exec=@R %U", {"@R", "@F"}},
        {"%u with X-GIO-NoFuse gives the URI", "Exec=@R %u\nX-GIO-NoFuse=true", {"@R", "@U"}},
        {"no file code: the path comes last", "Exec=@R --new-window", {"@R", "--new-window", "@F"}},
        {"the first file code takes the file", "Exec=@R %F %f %u", {"@R", "@F"}},
        {"%D takes the file, %n gets nothing", "Exec=@R %D %n", {"@R", "@D"}},
        {"%n alone", "Exec=@R %n", {"@R", "@N"}},
        {"%i with an icon file name",
         "Exec=@R %i %f\nIcon=velmora-test.png",
         {"@R", "--icon", "velmora-test", "@F"}},
        {"%i with an icon path",
         "Exec=@R %i %f\nIcon=/icons/velmora.svg",
         {"@R", "--icon", "/icons/velmora.svg", "@F"}},
        {"%i without an icon", "Exec=@R %i %f", {"@R", "@F"}},
        {"%c and %k", "Exec=@R %c %k %f", {"@R", "Recorder's \"copy\"", "@E", "@F"}},
        {"%% and codes that give nothing", "Exec=@R 100%% %m %z %f", {"@R", "100%", "@F"}},
        // The quoted path goes into the quoted text as it is, and the parser reads it there.
        {"a code inside quotes",
         "Exec=@R \"file: %f\"",
         {"@R", "file: '@D/-it'\\''s a #1 file.txt'"}},
        {"escapes of the entry file",
         "Exec=@R\\sfirst\\ssecond %f",
         {"@R", "first", "second", "@F"}},
        {"Terminal=true", "Exec=@R %f\nTerminal=true", {"@T", "--", "@R", "@F"}},
    };
    // Has to stay the last pair, as the loop fills it through values.back(); the entry's path is
    // different for each case.
    values.emplace_back("@E", "");
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string entryName = "entries/case-" + std::to_string(index++) + ".desktop";
        const std::string entryFile = desktop.Path(entryName);
        // Set before the entry is written and before the expected words are built, since %k must
        // give the file of this very case.
        values.back().second = entryFile;
        desktop.WriteFile(entryName, Substitute("[Desktop Entry]\nType=Application\n"
                                                "Name=Recorder's \"copy\"\n" +
                                                    std::string(c.keys) + "\n",
                                                values));
        // The expected words use the same keys as the entry text, so both sides are filled from
        // one table and the cases stay independent of where the test desktop lies.
        std::vector<std::string> expected;
        for (const auto& word : c.command) {
            expected.push_back(Substitute(word, values));
        }
        const EntryCommand command = CommandOfEntryFile(entryFile, documentPath);
        EXPECT_EQ(command.failure, "");
        EXPECT_EQ(command.arguments, expected);
        // The launch is made even if a comparison above failed, which shows whether the table or
        // the code departs from GIO.
        ExpectGioStarts(command, entryFile, documentPath);
    }
}

// An entry with Terminal=true gets the terminal that GIO itself starts, in GIO's order, among
// stand-ins that are the only terminals on the PATH.
TEST(RunEntryCommand, NamesTheTerminalGioStarts) {
    auto& desktop = DesktopEnvironment::Get();
    // What the stand-ins' script needs besides the shell's built-in commands.
    desktop.MakeSymlink("terminal-tools/sed", "/bin/sed");
    desktop.MakeSymlink("terminal-tools/mv", "/bin/mv");
    desktop.WriteFile("codes/letter.txt", "text\n");
    const std::string documentPath = desktop.Path("codes/letter.txt");
    desktop.WriteFile("entries/in-terminal.desktop",
                      "[Desktop Entry]\nType=Application\n"
                      "Name=In a terminal\nExec=" +
                          desktop.Path("bin/recorder") + " %f\nTerminal=true\n");
    const std::string entryFile = desktop.Path("entries/in-terminal.desktop");
    // The names are deliberately not in the order of preference, and they share one folder, so
    // neither the listing nor the order of folders on the PATH can decide. With xterm and kgx
    // present, TerminalPrefix looks in vain for gnome-terminal, mate-terminal and xfce4-terminal,
    // then finds kgx long before it would come to xterm. Across the cases each terminal in its
    // table is the chosen one once, together with its own run argument.
    const struct {
        std::vector<std::string> onThePath;
        std::string started;
        std::string runArgument;
    } cases[] = {
        {{"xterm", "kgx"}, "kgx", "-e"},
        {{"kgx", "xfce4-terminal"}, "xfce4-terminal", "-x"},
        {{"xfce4-terminal", "mate-terminal"}, "mate-terminal", "-x"},
        {{"mate-terminal", "gnome-terminal", "kgx"}, "gnome-terminal", "--"},
        {{"xterm", "konsole", "tilix"}, "tilix", "-e"},
        {{"xterm", "nxterm", "konsole"}, "konsole", "-e"},
        {{"dtterm", "rxvt", "color-xterm", "nxterm"}, "nxterm", "-e"},
        {{"xterm", "dtterm", "rxvt", "color-xterm"}, "color-xterm", "-e"},
        {{"xterm", "dtterm", "rxvt"}, "rxvt", "-e"},
        {{"xterm", "dtterm"}, "dtterm", "-e"},
        {{"xterm"}, "xterm", "-e"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.started);
        const std::string folder = "terminal-sets/" + std::to_string(index++);
        const std::string inFolder = folder + "/";
        for (const auto& terminal : c.onThePath) {
            desktop.WriteRecordingScript(inFolder + terminal);
        }
        const SearchPath path(desktop.Path(folder) + ":" + desktop.Path("terminal-tools"));
        const EntryCommand command = CommandOfEntryFile(entryFile, documentPath);
        EXPECT_EQ(command.failure, "");
        // The terminal is expected with its full path, because TerminalPrefix returns what the
        // PATH search found and not the bare name.
        EXPECT_EQ(command.arguments,
                  (std::vector<std::string>{desktop.Path(inFolder + c.started), c.runArgument,
                                            desktop.Path("bin/recorder"), documentPath}));
        ExpectGioStarts(command, entryFile, documentPath);
    }
}

// Where GIO cannot start the entry, no command is told either.
TEST(RunEntryCommand, AnEntryGioCannotStartHasNoCommand) {
    auto& desktop = DesktopEnvironment::Get();
    desktop.MakeFolder("no-terminal");
    // An empty folder as the whole PATH means no terminal can be found. Recorder itself is named
    // by its full path in the entries, so the other two cases do not fail for want of the program.
    const SearchPath path(desktop.Path("no-terminal"));
    desktop.WriteFile("codes/letter.txt", "text\n");
    const std::string documentPath = desktop.Path("codes/letter.txt");
    const struct {
        const char* what;
        std::string keys;
    } cases[] = {
        {"a quote left open", "Exec=" + desktop.Path("bin/recorder") + " \"%f"},
        {"a Path that is not there",
         "Exec=" + desktop.Path("bin/recorder") + " %f\nPath=" + desktop.Path("no-such-folder")},
        {"a terminal that is not there",
         "Exec=" + desktop.Path("bin/recorder") + " %f\nTerminal=true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        desktop.WriteFile("entries/unusable.desktop",
                          "[Desktop Entry]\nType=Application\nName=Unusable\n" + c.keys + "\n");
        const EntryCommand command =
            CommandOfEntryFile(desktop.Path("entries/unusable.desktop"), documentPath);
        // A failure comes with no words at all, so a caller cannot print half a command. The
        // wording of the reason is left open; only its presence is checked.
        EXPECT_TRUE(command.arguments.empty());
        EXPECT_NE(command.failure, "");
        // Nothing is returned when the entry does not load, when the launch is refused, or when no
        // record arrives in time; in the last case this check takes as long as the wait's limit.
        EXPECT_FALSE(RecordOfLaunch(desktop.Path("entries/unusable.desktop"), documentPath))
            << "GIO started it after all";
    }
}

struct ProgramOutput {
    int status;
    std::string out;
    std::string err;
};

// The built run with the arguments, in the folder.
ProgramOutput RunInFolder(const std::string& folder, const std::vector<std::string>& arguments) {
    velmora::testing::TemporaryFolder streams;
    velmora::testing::ProgramOptions options;
    // The word after the script becomes $0, here the program, and the folder becomes $1. The shift
    // drops the folder, so "$@" holds just the arguments, each still one word whatever it
    // contains. Because of exec the status is the program's own, and because of cd before it,
    // RUN_PROGRAM must not be a path relative to the test's directory.
    options.arguments = {"-c", "cd \"$1\" && shift && exec \"$0\" \"$@\"", RUN_PROGRAM, folder};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    // The streams go to files in a folder of their own, apart from the one the program runs in.
    options.output = streams.Path("out");
    options.error = streams.Path("err");
    const int status = velmora::testing::RunProgram("/bin/sh", options);
    return {status, velmora::testing::ReadFile(options.output),
            velmora::testing::ReadFile(options.error)};
}

// The line after "command: ", run by a shell in the folder.
std::optional<Record> RecordOfCommandLine(const std::string& folder, const std::string& lines) {
    const auto start = lines.find("command: ");
    if (start == std::string::npos) {
        return std::nullopt;
    }
    const auto end = lines.find('\n', start);
    // The label "command: " has nine characters. Cutting at the next line end is right because a
    // line end within a file name is printed in escaped form.
    const std::string commandLine = lines.substr(start + 9, end - start - 9);
    auto& desktop = DesktopEnvironment::Get();
    desktop.ForgetRecord();
    velmora::testing::ProgramOptions options;
    // The command line is handed over as $2 and read by eval, so it is parsed exactly once, as if
    // typed, and needs no quoting by the test. The names used with this function need only
    // ordinary single quotes; the $'...' form, which not every sh knows, is left to the test that
    // uses bash.
    options.arguments = {"-c", "cd \"$1\" && eval \"$2\"", "sh", folder, commandLine};
    if (velmora::testing::RunProgram("/bin/sh", options) != 0) {
        return std::nullopt;
    }
    return desktop.WaitForRecord();
}

// Compares three things for each name: the printed lines, what a shell starts from the printed
// command, and what run starts for the same file. The names are ones that a shell or an option
// parser would misread if they were given bare.
TEST(RunExplainProgram, TellsWhatRunWouldStartWhateverTheName) {
    auto& desktop = DesktopEnvironment::Get();
    // Plain names, even one with a leading dash, are printed without quotes, since the path in
    // front of them makes them harmless. For an apostrophe the quotes are closed, the character is
    // written as \' and the quotes are opened again, as in it'\''s.
    const struct {
        const char* name;
        const char* quoted;  // the path as the command line gives it
    } cases[] = {
        {"plain.txt", "@/explain/plain.txt"},
        {"with  blanks.txt", "'@/explain/with  blanks.txt'"},
        {"it's \"quoted\".txt", "'@/explain/it'\\''s \"quoted\".txt'"},
        {"-n.txt", "@/explain/-n.txt"},
        {"--explain", "@/explain/--explain"},
        {"$(touch pwned) `touch pwned`; #.txt", "'@/explain/$(touch pwned) `touch pwned`; #.txt'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.WriteFile(std::string("explain/") + c.name, "text\n");
        const ProgramOutput explained = RunInFolder(desktop.Path("explain"), {"-n", c.name});
        EXPECT_EQ(explained.status, 0);
        EXPECT_EQ(explained.err, "");
        // The folder line is a resolved path, so this equality also requires that the test
        // desktop's root has no symbolic link in it.
        EXPECT_EQ(explained.out, UnderRoot("type: text/plain (plain text document)\n"
                                           "program: velmora-recorder.desktop (Recorder)\n"
                                           "command: @/bin/recorder " +
                                           std::string(c.quoted) + "\nfolder: @/explain\n"));

        // The shell reads the command line back into what run itself gives the program.
        const auto fromShell = RecordOfCommandLine(desktop.Path("explain"), explained.out);
        ASSERT_TRUE(fromShell.has_value()) << "the command line did not start Recorder";
        // The record of the shell's start is still there and would be read as that of run.
        desktop.ForgetRecord();
        // (-- before it, so that "--explain" too is the name and not the option alone.)
        EXPECT_EQ(RunInFolder(desktop.Path("explain"), {"--", c.name}).out,
                  "application launched successfully !\n");
        const auto fromRun = desktop.WaitForRecord();
        ASSERT_TRUE(fromRun.has_value());
        EXPECT_EQ(fromShell->program, fromRun->program);
        EXPECT_EQ(fromShell->arguments, fromRun->arguments);
        EXPECT_EQ(fromShell->directory, fromRun->directory);
        // The folder told must be the physical directory in which the program really found itself.
        // The line ends around it rule out a match with just part of a longer path.
        EXPECT_NE(explained.out.find("\nfolder: " + fromRun->directory + "\n"), std::string::npos);
    }
    // Both starts take place in this folder, so a command substitution carried out by the shell
    // would have left the file here.
    EXPECT_FALSE(desktop.Exists("explain/pwned"));
}

// A name holding any byte at all: the command line printed is what bash reads back into the
// arguments run would give the program. ('/' makes a folder of the part before it.)
TEST(RunExplainProgram, CommandLineReadsBackForEveryByte) {
    auto& desktop = DesktopEnvironment::Get();
    std::vector<std::string> paths;
    std::vector<std::string> commandLines;
    // Zero is left out because it ends a C string and so cannot be part of a path or an argument.
    // The bytes from 128 on stand alone between two ASCII letters, so those names are not valid
    // UTF-8.
    for (int byte = 1; byte <= 255; ++byte) {
        const std::string name = "a" + std::string(1, static_cast<char>(byte)) + "b.txt";
        desktop.WriteFile("bytes/" + name, "text\n");
        const ProgramOutput explained = RunInFolder(desktop.Path("bytes"), {"-n", name});
        SCOPED_TRACE(byte);
        // Fatal, like the check below: a byte left out would put the two lists out of step with
        // the byte numbers reported at the end.
        ASSERT_EQ(explained.status, 0) << explained.err;
        const auto start = explained.out.find("\ncommand: ");
        ASSERT_NE(start, std::string::npos) << explained.out;
        // The match begins with the line end before the label, so the search for the closing one
        // starts a character later. For the same reason ten characters are cut off and not nine.
        const auto end = explained.out.find('\n', start + 1);
        paths.push_back(desktop.Path("bytes/" + name));
        commandLines.push_back(explained.out.substr(start + 10, end - start - 10));
        // Escaping the printed line again must change nothing, which shows that no character a
        // terminal would act on has remained in it.
        EXPECT_EQ(velmora::EscapeForTerminal(commandLines.back()), commandLines.back());
    }
    // The lines are collected first and read by bash together, with one list of words expected for
    // each line. The sizes must agree before the loop may use one index for both.
    const auto words = velmora::testing::WordsBashReads(commandLines);
    ASSERT_EQ(words.size(), paths.size());
    // Index 0 belongs to byte 1, hence the 1 added in the message.
    for (std::size_t index = 0; index < paths.size(); ++index) {
        EXPECT_EQ(words[index],
                  (std::vector<std::string>{desktop.Path("bin/recorder"), paths[index]}))
            << "byte " << index + 1 << ": " << commandLines[index];
    }
}

// Runs the built program over the kinds of answer: an executable file, a type without an
// application, a name with an escape character in it, and files that are not there.
TEST(RunExplainProgram, TellsAProgramNoProgramAndNoFile) {
    auto& desktop = DesktopEnvironment::Get();
    // The script is written with mode 0755, and that makes it its own program; the type line still
    // comes from GIO's guess at its content.
    desktop.WriteRecordingScript("cases/build it");
    // Recorder opens text/plain alone and is the test desktop's one application, so an image has
    // no default. The type and the folder are told all the same, with status 1.
    desktop.WriteFile("cases/picture.png", std::string("\x89PNG\r\n\x1a\n", 8));
    desktop.WriteFile("cases/bell\x1b[31m.txt", "text\n");
    const struct {
        std::vector<std::string> arguments;
        ProgramOutput expected;
    } cases[] = {
        {{"--explain", "build it"},
         {0,
          "type: application/x-shellscript (shell script)\n"
          "program: the file itself (executable)\n"
          "command: '@/cases/build it'\n"
          "folder: @/cases\n",
          ""}},
        {{"-n", "picture.png"},
         {1, "type: image/png (PNG image)\nprogram: none\nfolder: @/cases\n", ""}},
        // The folder as the program would find itself in it.
        {{"-n", "../cases/./picture.png"},
         {1, "type: image/png (PNG image)\nprogram: none\nfolder: @/cases\n", ""}},
        {{"-n", "bell\x1b[31m.txt"},
         {0,
          "type: text/plain (plain text document)\n"
          "program: velmora-recorder.desktop (Recorder)\n"
          "command: @/bin/recorder $'@/cases/bell\\E[31m.txt'\n"
          "folder: @/cases\n",
          ""}},
        {{"-n", "absent.txt"}, {1, "", "run: absent.txt: No such file or directory\n"}},
        {{"--explain", "nowhere/absent.txt"},
         {1, "", "run: nowhere/absent.txt: No such file or directory\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const ProgramOutput explained = RunInFolder(desktop.Path("cases"), c.arguments);
        EXPECT_EQ(explained.status, c.expected.status);
        // The root is filled into the output only: the messages on the error stream repeat the
        // name as it was typed, without any folder.
        EXPECT_EQ(explained.out, UnderRoot(c.expected.out));
        EXPECT_EQ(explained.err, c.expected.err);
    }
}

// The option alone names no file to explain; the same name after -- is a file like any other.
TEST(RunExplainProgram, TheOptionWithoutAFileIsAUsageError) {
    auto& desktop = DesktopEnvironment::Get();
    desktop.MakeFolder("usage");
    // With "--" in front, "-n" is neither a request nor the option alone, so it goes to the
    // ordinary opening, which reports the missing file on the output and ends with 0. In the last
    // case "--explain" is the file's name; the folder is empty, so explaining it fails with status
    // 1. Status 2 is kept for wrong usage.
    const struct {
        std::vector<std::string> arguments;
        ProgramOutput expected;
    } cases[] = {
        {{"--explain"}, {2, "", "run: option '--explain' needs a FILENAME\nTry 'run --help'.\n"}},
        {{"-n"}, {2, "", "run: option '-n' needs a FILENAME\nTry 'run --help'.\n"}},
        {{"--", "-n"}, {0, "The specified file was not found.\n", ""}},
        {{"-n", "--explain"}, {1, "", "run: --explain: No such file or directory\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const ProgramOutput run = RunInFolder(desktop.Path("usage"), c.arguments);
        EXPECT_EQ(run.status, c.expected.status);
        EXPECT_EQ(run.out, c.expected.out);
        EXPECT_EQ(run.err, c.expected.err);
    }
}

// A document the user may not read does not open, so nothing is told but the reason; root
// reads everything, so it is shown as an ordinary user.
TEST(RunExplainProgram, ADocumentTheUserMayNotReadIsRefused) {
    auto& desktop = DesktopEnvironment::Get();
    desktop.WriteFile("locked/secret.txt", "text\n", 0000);
    velmora::testing::TemporaryFolder streams;
    // The program may run below as a user who does not own this folder, and its output files lie
    // here.
    chmod(streams.root().c_str(), 0777);
    velmora::testing::ProgramOptions options;
    // An absolute path, as the program is run here without a change of folder first; the message
    // expected at the end repeats it in full.
    options.arguments = {"-n", desktop.Path("locked/secret.txt")};
    options.output = streams.Path("out");
    options.error = streams.Path("err");
    if (velmora::testing::RunningAsRoot()) {
        options.asNobody = true;
        chmod(desktop.root().c_str(), 0755);  // for nobody to reach the file at all
    }
    // The refusal has to come before anything is printed: ExplainCommandLine returns on a missing
    // explanation without writing a single line, so not even the type of the document is told.
    EXPECT_EQ(velmora::testing::RunProgram(RUN_PROGRAM, options), 1);
    EXPECT_EQ(velmora::testing::ReadFile(options.output), "");
    EXPECT_EQ(velmora::testing::ReadFile(options.error),
              "run: " + desktop.Path("locked/secret.txt") + ": Permission denied\n");
}

}  // namespace
}  // namespace run
