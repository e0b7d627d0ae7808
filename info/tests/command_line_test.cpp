#include "info/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "pe_image_writer.h"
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

struct Run {
    int status;
    std::string out;
};

Run RunInfo(const std::vector<std::string>& arguments,
            const VersionInfoFiles& files = PeVersionInfoFiles()) {
    std::ostringstream out;
    const int status = RunCommandLine(arguments, out, files);
    return {status, out.str()};
}

fixtures::Bytes ImageWith(const std::vector<fixtures::StringTable>& tables,
                          Format format = Format::Pe32Plus) {
    return fixtures::VersionImage(fixtures::WriteVersionBlock(fixtures::VersionInfo(tables)),
                                  {format, 0x200, 0xCC})
        .bytes;
}

StringValues AllBut(std::initializer_list<std::u16string> missing) {
    StringValues values;
    for (const auto& value : fixtures::AllEightValues()) {
        if (std::find(missing.begin(), missing.end(), value.first) == missing.end()) {
            values.push_back(value);
        }
    }
    return values;
}

TEST(InfoCommandLine, WrongNumberOfArgumentsPrintsTheSyntax) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"a.exe", "b.exe"}, {"my", "app.exe"}, {"a", "b", "c"}};
    for (const auto& arguments : cases) {
        const auto run = RunInfo(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, kSyntax) << arguments.size() << " arguments";
    }
}

TEST(InfoCommandLine, FilesWithoutVersionInformation) {
    const TemporaryFolder directory;
    const auto fifo = directory.Path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(directory.Path("folder.exe"));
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
    if (RunningAsRoot()) {
        GTEST_SKIP() << "root reads files whatever their mode";
    }
    const TemporaryFolder directory;
    const auto path =
        directory.Write("locked.dll", ImageWith({{u"040904E4", fixtures::AllEightValues()}}));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    EXPECT_EQ(RunInfo({path}).out, kNoInformation);
}

TEST(InfoCommandLine, PrintsTheValuesFoundInOrder) {
    struct Case {
        const char* what;
        fixtures::Bytes image;
        std::string expected;
    };
    const std::u16string longValue(5000, u'v');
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
        const auto run = RunInfo({directory.Write("image.dll", c.image)});
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.out, c.expected) << c.what;
    }
}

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
    ScriptedFiles(std::uint32_t size, bool readSucceeds)
        : size_(size), readSucceeds_(readSucceeds) {}
    std::uint32_t SizeOf(const std::string&, std::uint32_t& handle) const override {
        handle = 0;
        return size_;
    }
    bool Read(const std::string&, std::uint32_t, std::span<std::byte> block) const override {
        std::fill(block.begin(), block.end(), std::byte{0xFF});
        return readSucceeds_;
    }

  private:
    std::uint32_t size_;
    bool readSucceeds_;
};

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
    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"all_values", kAllEight},
        {"quirks", "\nInernal name : quirks\nVersion : 3.0\nProduct name : Quirky" + kBannerEnd},
        {"unicode_table", kBannerEnd},
        {"no_version", kNoInformation},
    };
    for (const auto& c : cases) {
        for (const char* machine : {"x64", "x86"}) {
            const auto path =
                std::string(INFO_COMPILED_DIR) + "/" + c.name + "-" + machine + ".dll";
            ASSERT_TRUE(std::filesystem::exists(path)) << path;
            EXPECT_EQ(RunInfo({path}).out, c.expected) << path;
        }
    }
#endif
}

}  // namespace
}  // namespace info
