/*
 * Runs the info command line inside the test process and compares status, standard output and
 * standard error with what is expected. The input is either an image assembled by the fixtures and
 * written to a temporary folder, a scripted file service, or a DLL compiled beforehand; tests of
 * the last kind are skipped when INFO_COMPILED_DIR is not defined. The one-argument form answers
 * with status 0 even when it finds nothing, whereas --all and --json report a reason on standard
 * error and a status of their own. Tests that pass bare file names change the working directory of
 * the whole process and set it back afterwards.
 */
#include "info/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "pe_image_writer.h"
#include "velmora/testing/console_capture.h"
#include "velmora/testing/temporary_folder.h"
#include "viewer_output.h"

namespace info {
namespace {

using fixtures::Format;
using fixtures::StringValues;
using testing::kAllEight;
using testing::kBannerEnd;
using testing::kNoInformation;
using testing::kSyntax;
using velmora::testing::RunningAsRoot;
using velmora::testing::TemporaryFolder;

// The result carries the status and the text of both streams. files is taken by reference, so a
// temporary given in the call, or the default one, lives until the full expression with the call
// ends, which is long enough for the run.
auto RunInfo(const std::vector<std::string>& arguments,
             const VersionInfoFiles& files = PeVersionInfoFiles()) {
    return velmora::testing::CaptureConsole([&](std::ostream& out, std::ostream& err) {
        return RunCommandLine(arguments, out, err, files);
    });
}

// Wraps the tables in a version block and the block in a PE image, and keeps only the bytes of the
// finished file. PE32+ is the default, so tests of PE32 have to ask for it.
fixtures::Bytes ImageWith(const std::vector<fixtures::StringTable>& tables,
                          Format format = Format::Pe32Plus) {
    return fixtures::VersionImage(fixtures::WriteVersionBlock(fixtures::VersionInfo(tables)),
                                  {format, 0x200, 0xCC})
        .bytes;
}

// Keeps the order of the full set, so an expected text can be derived by striking out lines. A
// name that matches none of the keys removes nothing and raises no error.
StringValues AllBut(std::initializer_list<std::u16string> missing) {
    StringValues values;
    for (const auto& value : fixtures::AllEightValues()) {
        if (std::find(missing.begin(), missing.end(), value.first) == missing.end()) {
            values.push_back(value);
        }
    }
    return values;
}

// The one-argument form treats a wrong count as a request for help: the syntax goes to standard
// output with status 0. The pair "my" and "app.exe" is what a shell passes for a path with a blank
// that was not quoted.
TEST(InfoCommandLine, WrongNumberOfArgumentsPrintsTheSyntax) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"a.exe", "b.exe"}, {"my", "app.exe"}, {"a", "b", "c"}};
    for (const auto& arguments : cases) {
        const auto run = RunInfo(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, kSyntax) << arguments.size() << " arguments";
    }
}

// Whatever the obstacle, the one-argument form prints the same text with status 0, so a caller
// cannot tell a missing file from one without version information.
TEST(InfoCommandLine, FilesWithoutVersionInformation) {
    const TemporaryFolder directory;
    const auto fifo = directory.Path("pipe");
    // Opening a pipe for reading normally blocks until a writer appears, so a mistake here shows
    // as a test that hangs rather than one that fails.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(directory.Path("folder.exe"));
    // The cases range from paths with nothing to read to valid images that merely lack the
    // resource. The text file does contain MZ, but not as its first two bytes.
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing path", directory.Path("missing.exe")},
        {"text file", directory.Write("readme.txt", std::string("just some text\r\nMZ\r\n"))},
        {"empty file", directory.Write("empty.exe", std::string())},
        {"image with other resources only",
         directory.Write(
             "strings.dll",
             fixtures::WritePeImage({{6, {1, {}}, 0x0409, fixtures::Bytes(64, 7)}}).bytes)},
        {"image without resources", directory.Write("bare.dll", fixtures::WritePeImage({}).bytes)},
        {"directory", directory.Path("folder.exe")},
        {"named pipe without a writer", fifo},
        {"empty path", ""},
    };
    for (const auto& c : cases) {
        const auto run = RunInfo({c.path});
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.out, kNoInformation) << c.what;
    }
}

TEST(InfoCommandLine, UnreadableFileHasNoInformation) {
    // Mode 0 does not keep root from reading, so the premise of the test would not hold.
    if (RunningAsRoot()) {
        GTEST_SKIP() << "root reads files whatever their mode";
    }
    const TemporaryFolder directory;
    // The image is complete, with all eight values, so the file mode is the only thing that can
    // cause the result below.
    const auto path =
        directory.Write("locked.dll", ImageWith({{u"040904E4", fixtures::AllEightValues()}}));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    EXPECT_EQ(RunInfo({path}).out, kNoInformation);
}

// The file name opens the output, and each further value brings its own newline in front. That is
// why a missing OriginalFilename leaves an empty first line, while other missing values leave no
// gap. An empty value is not a missing one: its label is still printed.
TEST(InfoCommandLine, PrintsTheValuesFoundInOrder) {
    struct Case {
        const char* what;
        fixtures::Bytes image;
        std::string expected;
    };
    const std::u16string longValue(5000, u'v');
    // Only the table with the key 040904E4 counts; the same eight values under 040904B0 yield just
    // the closing text. The lone surrogate 0xD800 has no UTF-8 form and comes out as U+FFFD, the
    // bytes EF BF BD. One literal is split after \x9b because a hexadecimal escape would otherwise
    // swallow the digits 31 that follow.
    const Case cases[] = {
        {"all eight, PE32+", ImageWith({{u"040904E4", fixtures::AllEightValues()}}), kAllEight},
        {"all eight, PE32", ImageWith({{u"040904E4", fixtures::AllEightValues()}}, Format::Pe32),
         kAllEight},
        {"no original file name: starts with an empty line",
         ImageWith({{u"040904E4", AllBut({u"OriginalFilename"})}}),
         "\nInernal name : sample\nVersion : 1.2.3.4\nDescription : Sample library\n"
         "Product name : Velmora Sample\nProduct version : 1.2\nCompany : Velmora Test Works\n"
         "Copyright : Copyright (C) 2024 Velmora Test Works" +
             kBannerEnd},
        {"missing values leave no trace",
         ImageWith({{u"040904E4", AllBut({u"InternalName", u"ProductName", u"LegalCopyright"})}}),
         "Original filename : sample.dll\nVersion : 1.2.3.4\nDescription : Sample library\n"
         "Product version : 1.2\nCompany : Velmora Test Works" +
             kBannerEnd},
        {"only the version", ImageWith({{u"040904E4", {{u"FileVersion", u"7.0"}}}}),
         "\nVersion : 7.0" + kBannerEnd},
        {"table without the eight values", ImageWith({{u"040904E4", {{u"Comments", u"none"}}}}),
         kBannerEnd},
        {"only 040904B0", ImageWith({{u"040904B0", fixtures::AllEightValues()}}), kBannerEnd},
        {"empty value", ImageWith({{u"040904E4", {{u"ProductName", u""}}}}),
         "\nProduct name : " + kBannerEnd},
        {"a long value is printed whole",
         ImageWith({{u"040904E4", {{u"FileDescription", longValue}}}}),
         "\nDescription : " + std::string(5000, 'v') + kBannerEnd},
        {"control characters are escaped",
         ImageWith({{u"040904E4",
                     {{u"FileVersion", u"1.0\x1b]0;owned\x07\x1b[2J"},
                      {u"CompanyName",
                       u"A\nB\x9b"
                       u"31m\x7f"}}}}),
         "\nVersion : 1.0\\x1b]0;owned\\x07\\x1b[2J\nCompany : A\\x0aB\\u009b31m\\x7f" +
             kBannerEnd},
        {"other scripts in UTF-8",
         ImageWith({{u"040904E4",
                     {{u"ProductName", u"Caf\u00e9 \u20ac \U0001F600"},
                      {u"CompanyName", std::u16string{u'X', char16_t{0xD800}}}}}}),
         "\nProduct name : Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\nCompany : X\xef\xbf\xbd" +
             kBannerEnd},
    };
    const TemporaryFolder directory;
    for (const auto& c : cases) {
        // Every round uses the name image.dll again, so a case relies on Write replacing the image
        // of the round before.
        const auto run = RunInfo({directory.Write("image.dll", c.image)});
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.out, c.expected) << c.what;
    }
}

// The counterpart of "my" and "app.exe" above: a path that arrives as one argument must not be
// split again, whether the blank is in the folder or in the file name.
TEST(InfoCommandLine, PathWithBlanksIsOneArgument) {
    const TemporaryFolder directory;
    std::filesystem::create_directory(directory.Path("Program Files"));
    const auto path = directory.Write("Program Files/my sample app.dll",
                                      ImageWith({{u"040904E4", fixtures::AllEightValues()}}));
    EXPECT_EQ(RunInfo({path}).out, kAllEight);
}

// Stands in for the service to reach the case a real file cannot show reliably: the block
// vanishes between the size query and the read.
class ScriptedFiles final : public VersionInfoFiles {
  public:
    // The two parameters are the whole script: the size that SizeOf reports and the outcome of
    // Read. The path is ignored by all methods, so tests can name a file that does not exist.
    ScriptedFiles(std::uint32_t size, bool readSucceeds)
        : size_(size), readSucceeds_(readSucceeds) {}
    std::uint32_t SizeOf(const std::string&, std::uint32_t& handle) const override {
        handle = 0;
        return size_;
    }
    bool Read(const std::string&, std::uint32_t, std::span<std::byte> block) const override {
        // The block is filled even when the read then reports failure, so a caller that ignored
        // the result would be working on garbage instead of convenient zeros.
        std::fill(block.begin(), block.end(), std::byte{0xFF});
        return readSucceeds_;
    }
    FileVersionBlock Load(const std::string&) const override {
        return {{}, "not used by the one-argument form"};
    }

  private:
    std::uint32_t size_;
    bool readSucceeds_;
};

// The two answers lead to three outcomes. A size of 300 with a failed read prints nothing at all,
// and with a successful read of garbage only the closing text. A size of 0 prints the
// no-information text although Read would succeed.
TEST(InfoCommandLine, BlockThatCannotBeReadPrintsNothing) {
    EXPECT_EQ(RunInfo({"x.exe"}, ScriptedFiles(300, false)).out, "");
    EXPECT_EQ(RunInfo({"x.exe"}, ScriptedFiles(300, true)).out, kBannerEnd)
        << "a block of garbage holds no value";
    EXPECT_EQ(RunInfo({"x.exe"}, ScriptedFiles(0, true)).out, kNoInformation);
}

// Images made by LLVM's resource compiler and linker from tests/rc (see the README there).
TEST(InfoCommandLine, ImagesFromARealResourceCompiler) {
#ifndef INFO_COMPILED_DIR
    GTEST_SKIP() << "llvm-rc, llvm-cvtres or lld-link was not found when configuring";
#else
    // The quirks image spells its table key 040904e4 and one of its string keys internalname, as
    // the JSON test further down shows. Its values are expected here all the same, so both lookups
    // have to ignore case. The translations image gives only the closing text because none of its
    // tables is 040904E4.
    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"all_values", kAllEight},
        {"quirks", "\nInernal name : quirks\nVersion : 3.0\nProduct name : Quirky" + kBannerEnd},
        {"unicode_table", kBannerEnd},
        {"no_version", kNoInformation},
        {"translations", kBannerEnd},
        {"fixed_only", kBannerEnd},
        {"no_tables", kBannerEnd},
        {"damaged_fixed", kBannerEnd},
    };
    for (const auto& c : cases) {
        // The x64 images are PE32+ and the x86 ones PE32, so both layouts of the optional header
        // are covered with real linker output.
        for (const char* machine : {"x64", "x86"}) {
            const auto path =
                std::string(INFO_COMPILED_DIR) + "/" + c.name + "-" + machine + ".dll";
            // Without this check the no_version case would pass for a file that was never built,
            // because a missing file gives the same text.
            ASSERT_TRUE(std::filesystem::exists(path)) << path;
            EXPECT_EQ(RunInfo({path}).out, c.expected) << path;
        }
    }
#endif
}

// Compared as a whole with standard error, so a change to the wording of the options must be made
// here too. The test of -h spells out the first line once more.
const std::string kUsage =
    "usage: info [--] FILE\n"
    "       info --all [--] FILE\n"
    "       info --json [--] FILE...\n"
    "\n"
    "options:\n"
    "  --all   print the fixed part, the translations and every string table\n"
    "  --json  print the same as one JSON object a line, for each FILE\n";

// --all takes one file; --json takes several, but one of them that looks like an option is a
// mistake (such as both options at once) unless -- comes first.
TEST(InfoCommandLine, UsageErrorsOfAllAndJson) {
    // Every case has at least three arguments, which the failure message relies on when it prints
    // the second and third. A "--" that follows a file is rejected like any other operand that
    // looks like an option.
    const std::vector<std::vector<std::string>> cases = {
        {"--all", "a.dll", "b.dll"},  {"--all", "a", "b", "c"},  {"--all", "--json", "a.dll"},
        {"--json", "--all", "a.dll"}, {"--json", "a.dll", "-x"}, {"--json", "a.dll", "--"},
        {"--json", "a", "--all", "b"}};
    for (const auto& arguments : cases) {
        const auto run = RunInfo(arguments);
        // Status 2 sets a wrong use apart from status 1, which stands for a file without
        // information. Nothing may reach standard output, where a script would take it for a
        // result.
        EXPECT_EQ(run.status, 2) << arguments[1] << " " << arguments[2];
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, kUsage);
    }
    // Behind the file the options are file names like any other: the old syntax line.
    const auto late = RunInfo({"a.dll", "--json"});
    EXPECT_EQ(late.status, 0);
    EXPECT_EQ(late.out, kSyntax);
}

// One argument is a file name whatever it looks like.
TEST(InfoCommandLine, AnOptionAloneIsAFileName) {
    const TemporaryFolder directory;
    // A file really named --json shows that the single argument is looked up on disk. No file
    // named --all is written, so the second run has to end in the no-information text, not in a
    // usage error.
    directory.Write("--json", ImageWith({{u"040904E4", fixtures::AllEightValues()}}));
    // A path into the folder would not start with a dash, so the process has to change into the
    // folder and use the bare name. The working directory is shared by the whole process, hence
    // the return to the previous one before the results are checked and the folder goes away.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(directory.root());
    const auto found = RunInfo({"--json"});
    const auto missing = RunInfo({"--all"});
    std::filesystem::current_path(previous);
    EXPECT_EQ(found.out, kAllEight);
    EXPECT_EQ(missing.out, kNoInformation);
    // One check covers both runs, as neither status is negative: the sum is 0 only if both are.
    EXPECT_EQ(found.status + missing.status, 0);
    EXPECT_EQ(found.err + missing.err, "");
}

// -h, --help, -V and --version alone answer as every tool does; "--" makes the next argument
// the file, whatever it starts with, in each form.
TEST(InfoCommandLine, TakesTheStandardOptionsAndDoubleDash) {
    const TemporaryFolder directory;
    // With this file in place, -h alone still has to print the usage, while -h behind "--" has to
    // open the file.
    directory.Write("-h", ImageWith({{u"040904E4", fixtures::AllEightValues()}}));
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(directory.root());
    // outStart is only the beginning of the expected output, enough to tell which form answered.
    // The version text is taken from the declaration, so a new version number needs no change
    // here.
    const struct {
        std::vector<std::string> arguments;
        std::string outStart;
    } cases[] = {
        {{"-h"}, "usage: info [--] FILE\n"},
        {{"--help"}, "usage: info [--] FILE\n"},
        {{"-V"}, velmora::cli::VersionText(CommandLineDeclaration()) + "\n"},
        {{"--version"}, velmora::cli::VersionText(CommandLineDeclaration()) + "\n"},
        {{"--", "-h"}, kAllEight},
        {{"--all", "--", "-h"}, "Fixed file information"},
        {{"--json", "--", "-h"}, "{"},
        {{"--", "--missing"}, kNoInformation},
    };
    for (const auto& c : cases) {
        const auto run = RunInfo(c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments.back();
        // substr stops at the end of a shorter output, so too little text fails the comparison
        // instead of throwing.
        EXPECT_EQ(run.out.substr(0, c.outStart.size()), c.outStart) << c.arguments.back();
        EXPECT_EQ(run.err, "") << c.arguments.back();
    }
    std::filesystem::current_path(previous);
}

// In contrast to the one-argument form, a file without information gives status 1, an empty
// standard output and one line of reason. Files that are not PE images and images without the
// resource share the same reason, which therefore names both possibilities.
TEST(InfoCommandLine, AllAndJsonSayWhyAFileHasNoInformation) {
    const TemporaryFolder directory;
    const struct {
        const char* what;
        std::string path;
        std::string reason;
    } cases[] = {
        {"missing", directory.Path("missing.dll"), "No such file or directory"},
        {"directory", directory.MakeFolder("folder.dll"), "Is a directory"},
        {"named pipe", directory.MakeFifo("pipe.dll"), "not a regular file"},
        {"text file", directory.Write("readme.txt", std::string("MZ but no more")),
         "no version information (not a PE image, or no version resource in it)"},
        {"image without a version resource",
         directory.Write("bare.dll", fixtures::WritePeImage({}).bytes),
         "no version information (not a PE image, or no version resource in it)"},
    };
    for (const auto& c : cases) {
        for (const char* option : {"--all", "--json"}) {
            const auto run = RunInfo({option, c.path});
            EXPECT_EQ(run.status, 1) << c.what;
            EXPECT_EQ(run.out, "") << c.what;
            EXPECT_EQ(run.err, "info: " + c.path + ": " + c.reason + "\n") << c.what;
        }
    }
    // The path is repeated in the message, so the ESC and BEL bytes in it could act on the
    // terminal. They must arrive as the visible characters \x1b and \x07.
    const auto hostile = RunInfo({"--json", directory.Path("evil\x1b]0;x\x07.dll")});
    EXPECT_EQ(hostile.err, "info: " + directory.Path("evil\\x1b]0;x\\x07.dll") +
                               ": No such file or directory\n");
}

// --json over several files prints what one call per file prints, in the order given: a line
// for each file with version information, the reason on standard error for each without, and
// status 1 when any file had none.
TEST(InfoCommandLine, JsonOverSeveralFilesIsOneCallPerFile) {
    const TemporaryFolder directory;
    const auto first =
        directory.Write("first.dll", ImageWith({{u"040904E4", fixtures::AllEightValues()}}));
    const auto second = directory.Write(
        "second.exe", ImageWith({{u"040904B0", {{u"FileVersion", u"9.8"}}}}, Format::Pe32));
    // The name starts with a dash, so as an operand it is accepted only behind "--".
    const auto dashed =
        directory.Write("-h", ImageWith({{u"040904E4", {{u"ProductName", u"dashed"}}}}));
    const auto missing = directory.Path("missing.dll");
    const auto text = directory.Write("readme.txt", std::string("MZ but no more"));
    const auto bare = directory.Write("bare.dll", fixtures::WritePeImage({}).bytes);
    const auto folder = directory.MakeFolder("folder.dll");
    // The lists vary order, repetition and the position of failures. In the last one the first
    // "--" ends the options, and the second is an ordinary file name, for which no file exists.
    const std::vector<std::vector<std::string>> cases = {
        {first, second},           {second, first, second},
        {missing, text},           {first, missing, second, text, bare, folder, first},
        {folder, first},           {"--", "-h", first},
        {"--", first, "--", "-h"},
    };
    // The operand -h is a bare name and is found only from inside the folder; the other files are
    // given by their path there.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(directory.root());
    for (const auto& files : cases) {
        std::string expectedOut;
        std::string expectedErr;
        // Starts at the status of success and is raised by std::max below: one file with status 1
        // is enough to make the whole call 1, whatever comes after it.
        int expectedStatus = kExitFound;
        for (const auto& file : files) {
            // The address is compared as well as the text, so only the leading separator is
            // skipped. A later "--" stays in the loop as a file name.
            if (file == "--" && &file == &files.front()) {
                continue;
            }
            // Each single call has a "--" of its own, so that -h and "--" are taken as file names
            // here just as they are in the call over all files.
            const auto alone = RunInfo({"--json", "--", file});
            // Output and status must agree for each file: there is a line exactly when the status
            // is kExitFound. Otherwise the sums built from them would prove little.
            ASSERT_EQ(alone.out.empty(), alone.status != kExitFound) << file;
            expectedOut += alone.out;
            expectedErr += alone.err;
            expectedStatus = std::max(expectedStatus, alone.status);
        }
        std::vector<std::string> arguments{"--json"};
        arguments.insert(arguments.end(), files.begin(), files.end());
        const auto run = RunInfo(arguments);
        const std::string what = std::to_string(files.size()) + " operands, from " + files[0];
        EXPECT_EQ(run.out, expectedOut) << what;
        EXPECT_EQ(run.err, expectedErr) << what;
        EXPECT_EQ(run.status, expectedStatus) << what;
    }
    std::filesystem::current_path(previous);
    // The repeated file is printed again rather than merged: first, second, first make three
    // lines.
    const auto three = RunInfo({"--json", first, second, first}).out;
    EXPECT_EQ(std::count(three.begin(), three.end(), '\n'), 3) << "one line a file";
}

// Takes a fixed number of bytes, then refuses every write, as a full disk or a closed pipe does.
class FillingBuffer final : public std::streambuf {
  public:
    explicit FillingBuffer(std::size_t room) : room_(room) {}

  protected:
    // The buffer never sets up a put area, so every character ends up in this method and each call
    // uses up one byte of room_. Returning eof is how a stream buffer reports failure, and it puts
    // the ostream into an error state. room_ is tested before it is decreased, so it cannot wrap
    // below 0.
    int_type overflow(int_type character) override {
        if (room_ == 0 || traits_type::eq_int_type(character, traits_type::eof())) {
            return traits_type::eof();
        }
        --room_;
        return character;
    }

  private:
    std::size_t room_;
};

// Once standard output has failed the other files are not read: their reasons would only bury
// the one that matters.
TEST(InfoCommandLine, JsonOverSeveralFilesStopsWhenOutputFails) {
    const TemporaryFolder directory;
    const auto image =
        directory.Write("first.dll", ImageWith({{u"040904E4", fixtures::AllEightValues()}}));
    // The line is measured by a normal run, because its length depends on the path of the
    // temporary folder.
    const auto line = RunInfo({"--json", image}).out;
    // One byte short, so all of the JSON fits and only the newline at its end is refused. This is
    // the latest point at which writing the first line can fail.
    FillingBuffer buffer(line.size() - 1);
    std::ostream out(&buffer);
    std::ostringstream err;
    // Called directly, since RunInfo supplies streams of its own. The missing file is the probe:
    // if it were still opened after the failure, its reason would appear in err beside the single
    // line expected below.
    const int status =
        RunCommandLine({"--json", image, directory.Path("missing.dll"), image}, out, err);
    EXPECT_EQ(status, kExitNoInformation);
    EXPECT_EQ(err.str(), "info: standard output: Input/output error\n");
}

// What a script relies on: exact keys and values, one line, valid UTF-8 whatever the block holds.
TEST(InfoCommandLine, JsonHoldsKeysAndValuesExactly) {
    const TemporaryFolder directory;
    // The byte 0xFF occurs in no valid UTF-8 text, but a file name on Linux may contain it. In the
    // JSON it has to be replaced by U+FFFD, so the path written there is no longer the name on
    // disk.
    const auto path = directory.Write(
        "odd \xff name.dll", ImageWith({{u"040904B0",
                                         {{u"Quote\"Key", u"line\nbreak \x1b[2J tab\t"},
                                          {u"Lone", std::u16string{u'a', char16_t{0xD800}, u'b'}},
                                          {u"Pair", u"\U0001F600"}}}}));
    const auto run = RunInfo({"--json", path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Needed for the next check: for an empty string size() - 1 wraps round to npos, which is also
    // what find returns, so the comparison would succeed.
    ASSERT_FALSE(run.out.empty());
    // The first newline is also the last character. The one stored inside a value must therefore
    // have been written as an escape.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line";
    const auto json = nlohmann::json::parse(run.out);  // throws on invalid UTF-8
    EXPECT_EQ(json["path"], directory.Path("odd \xef\xbf\xbd name.dll"));
    const auto& strings = json["string_tables"][0]["strings"];
    EXPECT_EQ(strings[0]["key"], "Quote\"Key");
    // Parsing undoes the escapes, so the value is compared with its real control characters,
    // unlike in the text form, where the escapes are part of the output.
    EXPECT_EQ(strings[0]["value"], "line\nbreak \x1b[2J tab\t");
    // The literal is in two parts because b is a hexadecimal digit and would be read as part of
    // the escape \xbd.
    EXPECT_EQ(strings[1]["value"],
              "a\xef\xbf\xbd"
              "b");
    EXPECT_EQ(strings[2]["value"], "\xf0\x9f\x98\x80");
}

// A terminal that shows the JSON meets no raw control: what acts on a terminal and the line
// and paragraph separators are \u escapes, other characters stay as they are, and the parsed
// value is exactly the stored one either way.
TEST(InfoCommandLine, JsonEscapesWhatWouldActOnATerminal) {
    struct Case {
        char16_t stored;
        const char* utf8;     // the stored character in UTF-8
        const char* written;  // how the raw line holds it
    };
    // Several ranges are tested at their edges, with plain neighbours just outside: 0x2027 and
    // 0x202F enclose 0x2028 to 0x202E, and 0x206A follows 0x2069. A range that is one too wide or
    // too narrow then fails on a definite character.
    const Case cases[] = {
        {0x007F, "\x7f", "\\u007f"},      // DEL
        {0x0080, "\xc2\x80", "\\u0080"},  // the C1 controls, CSI among them
        {0x009B, "\xc2\x9b", "\\u009b"},
        {0x009F, "\xc2\x9f", "\\u009f"},
        {0x061C, "\xd8\x9c", "\\u061c"},  // the bidirectional controls
        {0x200E, "\xe2\x80\x8e", "\\u200e"},
        {0x200F, "\xe2\x80\x8f", "\\u200f"},
        {0x202A, "\xe2\x80\xaa", "\\u202a"},
        {0x202E, "\xe2\x80\xae", "\\u202e"},
        {0x2066, "\xe2\x81\xa6", "\\u2066"},
        {0x2069, "\xe2\x81\xa9", "\\u2069"},
        {0x2028, "\xe2\x80\xa8", "\\u2028"},  // the line and paragraph separators
        {0x2029, "\xe2\x80\xa9", "\\u2029"},
        {0x007E, "~", "~"},  // neighbours that are plain characters
        {0x00A0, "\xc2\xa0", "\xc2\xa0"},
        {0x200D, "\xe2\x80\x8d", "\xe2\x80\x8d"},
        {0x2027, "\xe2\x80\xa7", "\xe2\x80\xa7"},
        {0x202F, "\xe2\x80\xaf", "\xe2\x80\xaf"},
        {0x206A, "\xe2\x81\xaa", "\xe2\x81\xaa"},
    };
    StringValues values;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The keys are Ka, Kb and so on, which for these 19 cases ends at Ks. The x and y around
        // the character show that nothing beside it is lost or changed.
        values.push_back({u"K" + std::u16string(1, static_cast<char16_t>(u'a' + i)),
                          std::u16string{u'x', cases[i].stored, u'y'}});
    }
    const TemporaryFolder directory;
    // The name contains U+202E, the bytes E2 80 AE, so the path is held to the same rule as the
    // values.
    const auto path =
        directory.Write("right\xe2\x80\xaeto left.dll", ImageWith({{u"040904B0", values}}));
    const auto run = RunInfo({"--json", path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("right\\u202eto left.dll"), std::string::npos) << run.out;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["path"], path);
    const auto& strings = json["string_tables"][0]["strings"];
    // Has to stop the test on a mismatch, because the loop below uses the index of a case to find
    // its string.
    ASSERT_EQ(strings.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // Includes the key name, the quotes, x and y, so that neither the path nor a longer value
        // can provide the match by chance.
        const std::string written = std::string("\"value\":\"x") + c.written + "y\"";
        EXPECT_NE(run.out.find(written), std::string::npos)
            << "U+" << std::hex << unsigned{c.stored} << " is not written as " << written;
        EXPECT_EQ(strings[i]["value"], std::string("x") + c.utf8 + "y")
            << "U+" << std::hex << unsigned{c.stored};
    }
}

// Without the macro the result names no real file. It only lets the callers compile, as each of
// them skips itself before it gets here.
std::string CompiledImage(const std::string& name, const char* machine) {
#ifdef INFO_COMPILED_DIR
    return std::string(INFO_COMPILED_DIR) + "/" + name + "-" + machine + ".dll";
#else
    return name + machine;
#endif
}

// Each field as the resource scripts in tests/rc write it.
TEST(InfoCommandLine, JsonOfTheCompiledImagesHoldsWhatTheScriptsWrote) {
#ifndef INFO_COMPILED_DIR
    // Leaves the test at run time, but the code below is still compiled.
    GTEST_SKIP() << "llvm-rc, llvm-cvtres or lld-link was not found when configuring";
#endif
    using nlohmann::json;
    // Each row checks one node of the document, addressed by a JSON Pointer. In nlohmann::json a
    // braced list of pairs that each start with a string becomes an object and other lists become
    // an array, so empty arrays are spelled json::array(). Flag bits without a name are expected
    // as one hexadecimal word, such as 0x00000040.
    const struct {
        const char* image;
        const char* pointer;
        json expected;
    } cases[] = {
        {"all_values", "/fixed/file_version", "1.2.3.4"},
        {"all_values", "/fixed/product_version", "1.2.0.0"},
        {"all_values", "/fixed/type", "DLL"},
        {"all_values", "/fixed/subtype", nullptr},
        {"all_values", "/translations", {"040904E4"}},
        {"all_values",
         "/string_tables/0/strings/4",
         {{"key", "LegalCopyright"}, {"value", "Copyright (C) 2024 Velmora Test Works"}}},
        {"translations", "/fixed/file_version", "10.20.30.40"},
        {"translations", "/fixed/product_version", "65535.0.1.2"},
        {"translations", "/fixed/flags", {"debug", "prerelease", "private build", "0x00000040"}},
        {"translations", "/fixed/os", "MS-DOS, 16-bit Windows"},
        {"translations", "/fixed/type", "driver"},
        {"translations", "/fixed/subtype", "system"},
        {"translations", "/translations", {"040904B0", "040704B0", "041104B0", "7C502EE0"}},
        {"translations", "/string_tables/0/translation", "040904B0"},
        {"translations",
         "/string_tables/0/strings/2",
         {{"key", "Comments"}, {"value", "built for the tests"}}},
        {"translations", "/string_tables/0/strings/3/value", "Velmora\x1b[31m(TM)"},
        {"translations", "/string_tables/0/strings/4/value", "Caf\xc3\xa9 \"quoted\" back\\slash"},
        {"translations",
         "/string_tables/0/strings/6",
         {{"key", "BuildMachine"}, {"value", "ci-7"}}},
        {"translations", "/string_tables/1/strings/1/value", "Kommentar"},
        {"translations", "/string_tables/2/strings/0/value", "\xe6\x97\xa5\xe6\x9c\xac"},
        {"translations", "/string_tables/3/translation", "7C502EE0"},
        {"quirks", "/translations", {"040704E4", "040904E4"}},
        {"quirks", "/string_tables/1/translation", "040904e4"},
        {"quirks", "/string_tables/1/strings/0", {{"key", "internalname"}, {"value", "quirks"}}},
        {"unicode_table", "/fixed/os", "unknown"},
        {"fixed_only",
         "/fixed",
         {{"file_version", "4.3.2.1"},
          {"product_version", "4.3.0.0"},
          {"flags", {"info inferred"}},
          {"os", "32-bit Windows"},
          {"type", "font"},
          {"subtype", "TrueType"}}},
        {"fixed_only", "/translations", json::array()},
        {"fixed_only", "/string_tables", json::array()},
        {"no_tables", "/fixed/os", "Windows CE, 32-bit Windows"},
        {"no_tables", "/fixed/subtype", "0x00001234"},
        {"no_tables", "/string_tables", json::array()},
        {"damaged_fixed", "/fixed", nullptr},
        {"damaged_fixed", "/string_tables/0/strings",
         json::array({{{"key", "FileVersion"}, {"value", "2.5"}}})},
    };
    for (const auto& c : cases) {
        for (const char* machine : {"x64", "x86"}) {
            const auto path = CompiledImage(c.image, machine);
            const auto run = RunInfo({"--json", path});
            // A failure here ends the test before the parse, which would throw on empty output.
            // The reason from standard error is added to the message.
            ASSERT_EQ(run.status, 0) << path << run.err;
            const auto document = json::parse(run.out);
            EXPECT_EQ(document["path"], path);
            // at() throws when the path does not exist, so an expected null means that the key is
            // present with the value null, not that it is left out.
            EXPECT_EQ(document.at(json::json_pointer(c.pointer)), c.expected)
                << path << " " << c.pointer;
        }
    }
}

TEST(InfoCommandLine, AllOnImagesWithLittleOrDamagedInformation) {
#ifndef INFO_COMPILED_DIR
    GTEST_SKIP() << "llvm-rc, llvm-cvtres or lld-link was not found when configuring";
#endif
    // The texts are compared in full, including the lines that say none. In damaged_fixed the
    // signature differs in its last digit, and the string table must still be printed: a damaged
    // fixed part does not stop the rest. In no_tables a translation is listed although no table
    // exists for it.
    const struct {
        const char* image;
        std::string expected;
    } cases[] = {
        {"fixed_only",
         "Fixed file information\n"
         "  File version     : 4.3.2.1\n"
         "  Product version  : 4.3.0.0\n"
         "  Flags            : info inferred\n"
         "  Operating system : 32-bit Windows\n"
         "  File type        : font\n"
         "  Subtype          : TrueType\n"
         "\n"
         "Translations: none\n"
         "\n"
         "String tables: none\n"},
        {"no_tables",
         "Fixed file information\n"
         "  File version     : 2.0.0.7\n"
         "  Product version  : 2.0.0.0\n"
         "  Flags            : none\n"
         "  Operating system : Windows CE, 32-bit Windows\n"
         "  File type        : virtual device\n"
         "  Subtype          : 0x00001234\n"
         "\n"
         "Translations\n"
         "  040904E4 English (United States), Windows Latin-1\n"
         "\n"
         "String tables: none\n"},
        {"damaged_fixed",
         "Fixed file information: damaged (signature 0xFEEF04BE instead of 0xFEEF04BD)\n"
         "\n"
         "Translations: none\n"
         "\n"
         "String table 040904B0 English (United States), Unicode\n"
         "  FileVersion : 2.5\n"},
    };
    for (const auto& c : cases) {
        for (const char* machine : {"x64", "x86"}) {
            const auto run = RunInfo({"--all", CompiledImage(c.image, machine)});
            EXPECT_EQ(run.status, 0) << c.image;
            EXPECT_EQ(run.out, c.expected) << c.image << ' ' << machine;
            EXPECT_EQ(run.err, "");
        }
    }
}

TEST(InfoCommandLine, AllShowsEveryTableAndEscapesForTheTerminal) {
#ifndef INFO_COMPILED_DIR
    GTEST_SKIP() << "llvm-rc, llvm-cvtres or lld-link was not found when configuring";
#endif
    // The value column is set for each table by its own longest key: LegalTrademarks gives a width
    // of 15 in the first, FileVersion one of 11 in the second. 7C502EE0 splits into the language
    // 0x7C50 and the code page 0x2EE0, which is 12000 in decimal; neither has a name, so both
    // appear as numbers.
    const auto run = RunInfo({"--all", CompiledImage("translations", "x64")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "Fixed file information\n"
              "  File version     : 10.20.30.40\n"
              "  Product version  : 65535.0.1.2\n"
              "  Flags            : debug, prerelease, private build, 0x00000040\n"
              "  Operating system : MS-DOS, 16-bit Windows\n"
              "  File type        : driver\n"
              "  Subtype          : system\n"
              "\n"
              "Translations\n"
              "  040904B0 English (United States), Unicode\n"
              "  040704B0 German (Germany), Unicode\n"
              "  041104B0 Japanese, Unicode\n"
              "  7C502EE0 language 0x7C50, code page 12000\n"
              "\n"
              "String table 040904B0 English (United States), Unicode\n"
              "  CompanyName     : Velmora Test Works\n"
              "  FileVersion     : 10.20.30.40\n"
              "  Comments        : built for the tests\n"
              "  LegalTrademarks : Velmora\\x1b[31m(TM)\n"
              "  PrivateBuild    : Caf\xc3\xa9 \"quoted\" back\\slash\n"
              "  SpecialBuild    : translations fixture\n"
              "  BuildMachine    : ci-7\n"
              "\n"
              "String table 040704B0 German (Germany), Unicode\n"
              "  FileVersion : 10.20.30.40 (deutsch)\n"
              "  Comments    : Kommentar\n"
              "\n"
              "String table 041104B0 Japanese, Unicode\n"
              "  ProductName : \xe6\x97\xa5\xe6\x9c\xac\n"
              "\n"
              "String table 7C502EE0 language 0x7C50, code page 12000\n"
              "  FileDescription : unknown language and code page\n");

    // A table whose key is no translation, and keys with control characters.
    const TemporaryFolder directory;
    const auto path = directory.Write("odd.dll", ImageWith({{u"tab\tkey", {{u"K\x1b", u"v"}}}}));
    const auto odd = RunInfo({"--all", path}).out;
    // Compares only from the first table on, so the result does not depend on the fixed part and
    // the translations that the fixture puts in the block. If there were no table at all, substr
    // would throw and the test would still fail.
    EXPECT_EQ(odd.substr(odd.find("String table")),
              "String table tab\\x09key (not a translation)\n"
              "  K\\x1b : v\n");
}

}  // namespace
}  // namespace info
