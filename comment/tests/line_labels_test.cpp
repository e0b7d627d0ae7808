// --lines: the label before each comment names the line where it starts, counted as the
// scanners read the source (CR LF and LF end a line, a lone CR does not, Ctrl-Z ends the
// input), across the reader's blocks too.
#include <gtest/gtest.h>

#include <string>

#include "../src/text_files.h"
#include "comment/scanners.h"
#include "recording_host.h"
#include "velmora/testing/temporary_folder.h"

namespace comment {
namespace {

using namespace std::string_literals;
using testing::RecordingHost;
using testing::ScanOne;
using velmora::testing::ReadFile;
using velmora::testing::TemporaryFolder;

// One source with the extract it must give. The extension becomes the ending of the source's file
// name, and with it decides which comment rules apply.
struct LabelCase {
    const char* note;
    const char* extension;
    std::string source;
    std::string expected;  // "@" stands for the source's path
    bool append = false;
};

// Puts the path in place of each "@", since it is known only once the test has made its temporary
// folder. No case may therefore use a literal "@" in its expected text.
std::string WithPath(const std::string& expected, const std::string& path) {
    std::string text;
    for (const char character : expected) {
        text += character == '@' ? path : std::string(1, character);
    }
    return text;
}

const LabelCase kLabelCases[] = {
    {"first line", "c", "/* a */", "@:1:  a   \r\n"},
    {"LF lines and a comment over two", "c", "x\n/* a */\n/* b\nc */",
     "@:2:  a   \r\n@:3:  b\r\nc   \r\n"},
    {"CR LF ends a line", "c", "x\r\n\r\n/* a */", "@:3:  a   \r\n"},
    {"lone CR ends none", "c", "x\r\r/* a */", "@:1:  a   \r\n"},
    {"mixed ends", "c", "\r\n\r\r\n\n\r/*a*/", "@:4: a  \r\n"},
    {"Ctrl-Z ends the input", "c", "/*a*/\x1A\n/*b*/", "@:1: a  \r\n"},
    {"NUL is no line end", "c", "\0\0/*a*/"s, "@:1: a  \r\n"},
    {"appending keeps the close", "c", "\n/* a */", "old@:2:  a */  \r\n", true},
    {"line comments", "cpp", "int x; // one\n// two\n", "@:1: // one\r\n@:2: // two\r\n"},
    {"block then line comment", "cpp", "/* a\r\nb */ // c\r\n", "@:1:  a\r\nb   \r\n@:2: // c\r\n"},
    {"slashes inside a block", "cpp", "/* // */\n//x", "@:1:  //   \r\n@:2: //x"},
    {"apostrophe and REM", "frm", "x = 1 ' note\r\nRem caps\r\n", "@:1:  note\r\n@:2:  caps\r\n"},
    {"a running comment is not labelled again", "cls", "' a ' b rem c\n", "@:1:  a ' b rem c\r\n"},
    {"REM after lone CRs", "frm", "a\rb\r\nREM x\n", "@:2:  x\r\n"},
    {"HTML comment", "htm", "<p>\r\n<!-- x -->", "@:2: -- x --\r\n"},
    {"exclamation mark on the tag's second line", "htm", "<\n!a\nb>", "@:2: a\r\nb\r\n"},
    {"two marks, one comment", "htm", "<!a!b><!c>", "@:1: a!b\r\n@:1: c\r\n"},
    {"no comment, no label", "htm", "<p>!</p>\n", ""},
};

// GoogleTest finds this by argument-dependent lookup and prints the note for a failing case rather
// than the struct's raw bytes.
void PrintTo(const LabelCase& c, std::ostream* out) {
    *out << c.note;
}

class LineLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LineLabelTest, LabelsEachCommentWithItsLine) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    const auto source = folder.Write(std::string("source.") + c.extension, c.source);
    // An appending case starts from text without a line end, so the comparison also shows that the
    // label follows directly after the old content.
    const auto destination = folder.Write("extract.txt", c.append ? "old" : "");
    RecordingHost host;

    const ScanResult result = ScanOne(source, destination, c.append, host, true);

    EXPECT_GE(result, 0);
    EXPECT_EQ(ReadFile(destination), WithPath(c.expected, source));
}

INSTANTIATE_TEST_SUITE_P(Scanners, LineLabelTest, ::testing::ValuesIn(kLabelCases),
                         [](const ::testing::TestParamInfo<LabelCase>& test) {
                             // Test names must be unique and free of blanks, so the index is used
                             // and the note is not: the first case is c_0.
                             return std::string(test.param.extension) + "_" +
                                    std::to_string(test.index);
                         });

TEST(LineLabels, CountAcrossTheReadersBlocks) {
    struct Case {
        const char* note;
        std::string source;
        std::string label;
    };
    // One byte short of a block, so the byte added next is the last of the first block: in the
    // first case CR ends one block and LF begins the next.
    const std::string filler(kBlockSize - 1, 'a');
    const Case cases[] = {
        {"CR LF split between reads", filler + "\r\n/*x*/", ":2: "},
        {"LF last in a read", filler + "\n/*x*/", ":2: "},
        {"lone CR last in a read", filler + "\r/*x*/", ":1: "},
        {"many lines before", std::string(3 * kBlockSize, '\n') + "/*x*/",
         ":" + std::to_string(3 * kBlockSize + 1) + ": "},
        {"CR LF pairs over several reads",
         [] {
             std::string lines;
             // Each pair is two bytes, so the pairs fill two blocks' length, and kBlockSize ended
             // lines put the comment on line kBlockSize + 1.
             for (std::size_t i = 0; i < kBlockSize; ++i) {
                 lines += "\r\n";
             }
             return lines + "/*x*/";
         }(),
         ":" + std::to_string(kBlockSize + 1) + ": "},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        const auto source = folder.Write("big.c", c.source);
        const auto destination = folder.Path("out.txt");
        RecordingHost host;
        ScanOne(source, destination, false, host, true);
        EXPECT_EQ(ReadFile(destination), source + c.label + "x  \r\n") << c.note;
    }
}

}  // namespace
}  // namespace comment
