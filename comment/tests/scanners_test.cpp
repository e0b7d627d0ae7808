// What each scanner writes for a given source: exact destination bytes, replacing and
// appending, and which scanner an extension picks.
#include "comment/scanners.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../src/scan.h"
#include "../src/text_files.h"
#include "recording_host.h"
#include "reference_scanners.h"
#include "velmora/testing/temporary_folder.h"

namespace comment {
namespace {

using namespace std::string_literals;
using testing::RecordingHost;
using testing::ReferenceExtract;
using testing::ScanOne;
using velmora::testing::ReadFile;
using velmora::testing::TemporaryFolder;

struct ExtractCase {
    const char* note;
    const char* extension;  // of the source: picks the scanner
    std::string source;
    bool append;
    std::string before;  // the destination's content before the scan (replacing: overwritten)
    std::string expected;
};

const ExtractCase kExtractCases[] = {
    // Block comments of C.
    {"block comment", "c", "/* hello */", false, "old", " hello   \r\n"},
    {"empty comment", "c", "/**/", false, "", "  \r\n"},
    {"star before the close", "c", "/***/", false, "", "*  \r\n"},
    {"two stars before the close", "c", "/* x **/", false, "", " x *  \r\n"},
    {"over two lines", "c", "/* multi\n line */", false, "", " multi\r\n line   \r\n"},
    {"CR LF read as one newline", "c", "/* multi\r\n line */", false, "", " multi\r\n line   \r\n"},
    {"lone CR is ordinary", "c", "/* a\rb */", false, "", " a\rb   \r\n"},
    {"star of a declaration", "c", "char *p; /* one */", false, "", " one   \r\n"},
    {"star and slash inside", "c", "/* a*b/c */", false, "", " a*b/c   \r\n"},
    {"two comments", "c", "/* a */ x /* b */", false, "", " a   \r\n b   \r\n"},
    {"line comment ignored by C", "c", "// x\n", false, "", ""},
    {"slashes before the star", "c", "//* x */", false, "", " x   \r\n"},
    {"marker inside a string", "c", "s = \"/* in string */\";", false, "", " in string   \r\n"},
    {"unterminated", "c", "/* unterminated", false, "", " unterminated"},
    {"ends after a star", "c", "/* open *", false, "", " open *"},
    {"close without open", "c", "*/ / *", false, "", ""},
    {"0xFF and NUL copied", "c", "/* a\xFF\0b */"s, false, "", " a\xFF\0b   \r\n"s},
    {"Ctrl-Z ends the input", "c", "/* a \x1A b */", false, "", " a "},
    {"lone CR before Ctrl-Z", "c", "/* a\r\x1A\n */", false, "", " a\r"},
    {"CR CR LF: a lone CR, then a newline", "c", "/* a\r\r\nb */", false, "", " a\r\r\nb   \r\n"},
    {"slash, other, then a comment", "c", "/x/*y*/", false, "", "y  \r\n"},
    {"appending stars before the close", "c", "/* a **/", true, "", " a **/  \r\n"},
    {"appending over two lines", "c", "/* a\r\nb */", true, "", " a\r\nb */  \r\n"},
    {"appending keeps the close", "c", "/* hello */", true, "old\r\n", "old\r\n hello */  \r\n"},
    {"appending an empty comment", "c", "/**/", true, "old", "old*/  \r\n"},
    {"appending unterminated", "c", "/* open", true, "old", "old open"},

    // C++: line comments too.
    {"line comment", "cpp", "// x\n", false, "", "// x\r\n"},
    {"single slash copies nothing", "cpp", "a = b / c; // q\n", false, "", "// q\r\n"},
    {"block then line", "cpp", "/* block */ // line\n", false, "", " block   \r\n// line\r\n"},
    {"slashes inside a block", "cpp", "/* // no */", false, "", " // no   \r\n"},
    {"block markers inside a line", "cpp", "// /* no */\nx", false, "", "// /* no */\r\n"},
    {"three slashes", "cpp", "///x\n", false, "", "///x\r\n"},
    {"slashes then star", "cpp", "//* x */\n", false, "", "//* x */\r\n"},
    {"NUL ends a line comment", "cpp", "// a\0b\n"s, false, "", "// a\0"s},
    {"line comment with CR LF", "cpp", "x; // a\r\ny;", false, "", "// a\r\n"},
    {"line comment open at the end", "cpp", "x // end", false, "", "// end"},
    {"lone CR ends no line comment", "cpp", "// a\rb\nc", false, "", "// a\rb\r\n"},
    {"Ctrl-Z ends a line comment", "cpp", "// a\x1A\n// b\n", false, "", "// a"},
    {"appending block and line", "cpp", "/* b */ // l\n", true, "old\r\n",
     "old\r\n b */  \r\n// l\r\n"},

    // Visual Basic forms and classes.
    {"apostrophe", "frm", "x = 1 ' note\n", false, "", " note\r\n"},
    {"REM in either case", "frm", "REM caps\nrem lower\n", false, "", " caps\r\n lower\r\n"},
    {"Rem needs a blank", "cls", "Rem\nRemark\nRem note\n", false, "", " note\r\n"},
    {"not REM", "frm", "ITEM x\nR EM y\n", false, "", ""},
    {"REM without a word boundary", "frm", "THEOREM x\n", false, "", " x\r\n"},
    {"REM inside a string", "frm", "s = \"rem x\"\n", false, "", " x\"\r\n"},
    {"apostrophe inside a string", "frm", "MsgBox \"it's\" ' real\n", false, "", " real\r\n"},
    {"last line without newline", "cls", "x\n'nolf", false, "", "nolf"},
    {"comment not started again", "frm", "' a ' b rem c\n", false, "", " a ' b rem c\r\n"},
    {"odd quotes in a comment carry over", "frm", "' say \"hi\n' next\n\" ' third\n", false, "",
     " say \"hi\r\n third\r\n"},
    {"NUL ends a comment", "frm", "' a\0b\n' c\n"s, false, "", " a\0 c\r\n"s},
    {"CR LF in a Basic source", "frm", "' a\r\nx\r\n", false, "", " a\r\n"},
    {"lone CR ends no Basic comment", "frm", "' a\rb\n", false, "", " a\rb\r\n"},
    {"Ctrl-Z ends a Basic comment", "frm", "' a\x1A\n' b\n", false, "", " a"},
    {"appending Basic", "cls", "' n\n", true, "old", "old n\r\n"},

    // HTML.
    {"HTML comment", "htm", "<!-- hello -->", false, "", "-- hello --\r\n"},
    {"document type", "htm", "<!DOCTYPE html>", false, "", "DOCTYPE html\r\n"},
    {"empty", "htm", "<!>", false, "", "\r\n"},
    {"exclamation mark in text", "htm", "<p>Hi!</p>", false, "", ""},
    {"cut at the first greater-than", "htm", "<!-- a > b -->", false, "", "-- a \r\n"},
    {"any exclamation mark in a tag", "htm", "<a href=x!y>", false, "", "y\r\n"},
    {"less-than inside is copied", "htm", "<!-- <b> -->", false, "", "-- <b\r\n"},
    {"tag over lines", "htm", "<!a\r\nb>", false, "", "a\r\nb\r\n"},
    {"open at the end", "htm", "<!open", false, "", "open"},
    {"Ctrl-Z ends the copy", "htm", "<!a\x1A>", false, "", "a"},
    {"0xFF and NUL copied", "htm", "<!a\xFF\0b>"s, false, "", "a\xFF\0b\r\n"s},
    {"appending HTML", "htm", "<!y>", true, "x", "xy\r\n"},
};

void PrintTo(const ExtractCase& c, std::ostream* out) {
    *out << c.note;
}

class ExtractTest : public ::testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractTest, WritesExactBytes) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    const auto source = folder.Write(std::string("source.") + c.extension, c.source);
    const auto destination = folder.Write("extract.txt", c.before);
    RecordingHost host;

    const ScanResult result = ScanOne(source, destination, c.append, host);

    EXPECT_EQ(ReadFile(destination), c.expected);
    EXPECT_GE(result, 0);
    EXPECT_EQ(ReadFile(source), c.source) << "the source is never changed";
}

INSTANTIATE_TEST_SUITE_P(Scanners, ExtractTest, ::testing::ValuesIn(kExtractCases),
                         [](const ::testing::TestParamInfo<ExtractCase>& test) {
                             return std::string(test.param.extension) + "_" +
                                    std::to_string(test.index);
                         });

// The smallest and the largest choice of helper threads: the extract written in turn, and
// written behind the scan.
constexpr std::size_t kHelperChoices[] = {0, kMostHelpers};

// Runs of characters cross the reader's and the writer's blocks; the rules must not notice.
// Each edge at a read, at a write and at a block, past which a source may get helpers.
TEST(Scanners, BlockBoundariesChangeNothing) {
    struct Case {
        const char* note;
        std::string source;
        std::string expected;
    };
    for (const std::size_t block : {kReadSize, kWriteSize, kBlockSize}) {
        const std::string filler(block - 3, 'a');
        const std::string lines = [block] {
            std::string crlf;
            for (std::size_t i = 0; i < block + 5; ++i) {
                crlf += "\r\n";
            }
            return crlf;
        }();
        const Case cases[] = {
            {"CR LF split between reads", "/*" + filler + "\r\nb*/", filler + "\r\nb  \r\n"},
            {"lone CR at the end of a read", "/*" + filler + "\rb*/", filler + "\rb  \r\n"},
            {"CR as the very last byte", "/*" + filler + "\r", filler + "\r"},
            {"Ctrl-Z right after a CR at the end of a read", "/*" + filler + "\r\x1A\nb*/",
             filler + "\r"},
            {"Ctrl-Z first in a read", "/*" + std::string(block - 2, 'a') + "\x1A" + "b*/",
             std::string(block - 2, 'a')},
            {"close star at the writer's edge", "/*" + std::string(block - 1, 'x') + "*/",
             std::string(block - 1, 'x') + "  \r\n"},
            {"close star after the writer's edge", "/*" + std::string(block, 'x') + "*/",
             std::string(block, 'x') + "  \r\n"},
            {"close star before the writer's edge", "/*" + std::string(block - 2, 'x') + "*/",
             std::string(block - 2, 'x') + "  \r\n"},
            {"newlines across the writer's edge", "/*" + std::string(block + 5, '\n') + "*/",
             lines + "  \r\n"},
        };
        for (const auto& c : cases) {
            for (const std::size_t helpers : kHelperChoices) {
                TemporaryFolder folder;
                const auto source = folder.Write("big.c", c.source);
                const auto destination = folder.Path("out.txt");
                RecordingHost host;
                ScanOne(source, destination, false, host, false, helpers);
                const std::string written = ReadFile(destination);
                EXPECT_EQ(written.size(), c.expected.size())
                    << c.note << ", block " << block << ", helpers " << helpers;
                EXPECT_TRUE(written == c.expected)
                    << c.note << ", block " << block << ", helpers " << helpers;
            }
        }
    }
}

// The scanner of the language over the bytes, from one memory file into another; the reader is
// told the file has `statedSize` bytes (by default its size), as fstat said before it changed.
// With `helpers`, the extract is written behind the scan.
std::string ScanBytes(Language language, const std::string& bytes, bool append, std::size_t helpers,
                      std::optional<std::size_t> statedSize = std::nullopt) {
    const int source = memfd_create("source", MFD_CLOEXEC);
    const int extract = memfd_create("extract", MFD_CLOEXEC);
    EXPECT_TRUE(source >= 0 && extract >= 0);
    EXPECT_EQ(write(source, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    lseek(source, 0, SEEK_SET);
    const auto size = static_cast<long long>(statedSize.value_or(bytes.size()));
    {
        // The writer's thread is done with the descriptor before it closes.
        ReadBuffer buffer;
        TextSource reader(source, size, buffer);
        TextSink sink(extract);
        if (helpers > 0) {
            sink.StartWriteBehind();
        }
        velmora::NullProgressBar progress;
        ScanText(language, {append, false, ""}, reader, sink, size, progress);
        EXPECT_TRUE(sink.Flush());
    }
    std::string written(static_cast<std::size_t>(lseek(extract, 0, SEEK_END)), '\0');
    EXPECT_EQ(pread(extract, written.data(), written.size(), 0),
              static_cast<ssize_t>(written.size()));
    close(source);
    close(extract);
    return written;
}

// Text in which the given tokens come in a random order, the same for the same seed.
std::string MixedText(std::size_t size, unsigned seed, const std::vector<std::string>& tokens) {
    std::minstd_rand random(seed);
    std::string text;
    text.reserve(size + 16);
    while (text.size() < size) {
        text += tokens[random() % tokens.size()];
    }
    text.resize(size);
    return text;
}

// Every marker of every scanner, and the three line ends; no Ctrl-Z, which would end it all.
const std::vector<std::string> kEveryMarker = {
    "a",    "code ", "x = y;", "/",  "*", "/*",   "*/",  "//",
    "**",   "\r\n",  "\n",     "\r", " ", "'",    "\"",  "REM ",
    "rem",  "Rem x", "<",      ">",  "!", "<!--", "-->", std::string(1, '\0'),
    "\xFF", "<p>",   "\tword"};
// What a block comment may hold without closing: a large block runs over several reads.
const std::vector<std::string> kInsideABlock = {"text ", "\r\n", "\n", "\r", "*", "**",  "/",
                                                "//",    "'",    "<!", ">",  " ", "\xFF"};

// The scanners against the character rules on the same sources, every language, replacing and
// appending: markers and line ends cut by a block's end at every power of two from 512 bytes
// to 1 MiB, and block comments larger than a read.
TEST(Scanners, MatchTheCharacterRulesWhereverABlockEnds) {
    const std::vector<std::string> straddlers = {"\r\n", "*/",   "/*",     "//", "<!",
                                                 "x>",   "REM ", "\r\n*/", "**/"};
    std::vector<std::string> sources;
    for (std::size_t power = 512; power <= (std::size_t{1} << 20); power *= 2) {
        for (const auto& straddler : straddlers) {
            for (std::size_t cut = 1; cut < straddler.size(); ++cut) {
                const auto seed = static_cast<unsigned>(power + cut + straddler.size());
                sources.push_back(MixedText(power - cut, seed, kEveryMarker) + straddler +
                                  MixedText(200, seed + 1, kEveryMarker));
            }
        }
    }
    // The same markers cut by the ends of reads beyond the first block, past which a source
    // gets its helpers.
    for (const std::size_t pieces : {1, 3}) {
        for (const std::string straddler : {"\r\n", "*/", "\r\n*/"}) {
            for (std::size_t cut = 1; cut < straddler.size(); ++cut) {
                const auto seed = static_cast<unsigned>(pieces + cut + straddler.size());
                sources.push_back(
                    MixedText(kBlockSize + pieces * kReadSize - cut, seed, kEveryMarker) +
                    straddler + MixedText(200, seed + 1, kEveryMarker));
            }
        }
    }
    // Comment text is searched 16 bytes at a time, each chunk with the byte after it: a */, a
    // lone star and newlines at every place of a chunk and across the next.
    for (std::size_t offset = 0; offset <= 40; ++offset) {
        sources.push_back("/*" + std::string(offset, 'x') + "*/ a /*" + std::string(offset, '\n') +
                          "**/ b /*" + std::string(offset, ' ') + "*\n/ *x/*/ c /*" +
                          std::string(offset, '*') + "/");
    }
    sources.push_back("/*" + MixedText(3'000'017, 7, kInsideABlock) + "*/ x // y\r\n");
    sources.push_back("// " + MixedText(2'100'000, 8, kInsideABlock));
    sources.push_back(MixedText(3'000'000, 9, kEveryMarker));
    for (std::size_t i = 0; i < sources.size(); ++i) {
        for (const Language language :
             {Language::C, Language::Cpp, Language::Basic, Language::Html}) {
            for (const bool append : {false, true}) {
                const std::string expected = ReferenceExtract(language, sources[i], append);
                for (const std::size_t helpers : kHelperChoices) {
                    const std::string written = ScanBytes(language, sources[i], append, helpers);
                    ASSERT_EQ(written.size(), expected.size())
                        << "source " << i << ", language " << static_cast<int>(language)
                        << ", helpers " << helpers;
                    ASSERT_TRUE(written == expected)
                        << "source " << i << ", language " << static_cast<int>(language)
                        << ", helpers " << helpers;
                }
            }
        }
    }
}

// A source whose size changed after fstat gave it is read up to the stated size, or to its
// end when that comes first, whether it fits a block or not.
TEST(Scanners, ReadUpToTheStatedSizeOrTheEndOfTheFile) {
    struct Case {
        const char* note;
        std::size_t fileSize;
        std::size_t statedSize;
    };
    const Case cases[] = {
        {"shrank, within a block", 300'000, 900'000},
        {"grew, within a block", 900'000, 300'000},
        {"shrank, beyond a block", 1'500'000, 3'000'000},
        {"grew, beyond a block", 3'000'000, 1'500'000},
        {"shrank to the middle of a read", kBlockSize + kReadSize / 2, 3 * kBlockSize},
    };
    for (const auto& c : cases) {
        const std::string whole = "/*" + MixedText(c.fileSize - 2, 11, kInsideABlock);
        const std::string seen = whole.substr(0, std::min(c.fileSize, c.statedSize));
        for (const Language language : {Language::C, Language::Html}) {
            for (const std::size_t helpers : kHelperChoices) {
                const std::string written =
                    ScanBytes(language, whole, false, helpers, c.statedSize);
                EXPECT_TRUE(written == ReferenceExtract(language, seen, false))
                    << c.note << ", helpers " << helpers;
            }
        }
    }
}

// A failed read hands back its errno, and again when asked once more, within a block or beyond.
TEST(TextSource, AFailedReadGivesItsErrno) {
    TemporaryFolder folder;
    std::filesystem::create_directory(folder.Path("folder"));
    for (const long long statedSize : {1'000LL, 3LL * static_cast<long long>(kBlockSize)}) {
        const int fd = open(folder.Path("folder").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ReadBuffer buffer;
        {
            TextSource reader(fd, statedSize, buffer);
            std::string_view characters;
            for (int ask = 0; ask < 2; ++ask) {
                EXPECT_FALSE(reader.Next(characters)) << statedSize;
                EXPECT_EQ(reader.errorNumber(), EISDIR) << statedSize;
                EXPECT_TRUE(characters.empty()) << statedSize;
            }
        }
        close(fd);
    }
}

struct DispatchCase {
    const char* path;
    std::optional<Language> expected;
};

TEST(FindLanguage, ComparesTheWholeExtensionIgnoringCase) {
    const DispatchCase cases[] = {
        {"test.c", Language::C},       {"test.C", Language::C},
        {"test.cpp", Language::Cpp},   {"test.CPP", Language::Cpp},
        {"form.frm", Language::Basic}, {"Class1.CLS", Language::Basic},
        {"page.htm", Language::Html},  {"dir.x/page.Htm", Language::Html},
        {"a.h", std::nullopt},         {"a.mod", std::nullopt},
        {"a.html", std::nullopt},      {"a.cp", std::nullopt},
        {"a.cppx", std::nullopt},      {"a.txt", std::nullopt},
        {"a.", std::nullopt},          {"", std::nullopt},
        {"Makefile", std::nullopt},    {"dir.x/file", std::nullopt},  // the extension is "x/file"
        {"dir.c/file", std::nullopt},                                 // and here "c/file"
        {"cpp", Language::Cpp},  // a name without a dot is its own extension
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindLanguage(c.path), c.expected) << "path: '" << c.path << "'";
    }
}

TEST(OneSource, RunsTheScannerOfTheExtension) {
    TemporaryFolder folder;
    const auto source = folder.Write("test.CPP", "// x\n");
    const auto destination = folder.Path("out.txt");
    RecordingHost host;

    ScanOne(source, destination, false, host);

    EXPECT_EQ(ReadFile(destination), "// x\r\n");
}

TEST(OneSource, WithoutScannerDoesNothingAtAll) {
    const char* names[] = {"a.h", "a.mod", "a.html", "noext", "dir.x/file"};
    for (const char* name : names) {
        TemporaryFolder folder;
        std::filesystem::create_directory(folder.Path("dir.x"));
        const auto source = folder.Write(name, "/* x */ // y\n");
        const auto destination = folder.Path("out.txt");
        RecordingHost host;

        ScanOne(source, destination, true, host);

        EXPECT_TRUE(host.calls.empty()) << name;
        EXPECT_FALSE(velmora::testing::Exists(destination)) << name;
    }
}

// An empty source path, as an empty edit gives it, has no extension and so no scanner.
TEST(OneSource, AnEmptySourcePathDoesNothingAtAll) {
    TemporaryFolder folder;
    const auto destination = folder.Write("out.txt", "kept");
    RecordingHost host;

    ScanOne("", destination, false, host);

    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(ReadFile(destination), "kept");
}

}  // namespace
}  // namespace comment
