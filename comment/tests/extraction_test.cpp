// Several sources into one destination: the order, the first scan replacing and the rest
// appending, what is skipped and what ends the run.
#include "comment/extraction.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velmora/testing/temporary_folder.h"

namespace comment {
namespace {

using velmora::testing::ReadFile;
using velmora::testing::TemporaryFolder;

// Keeps skipped sources, messages and notices in one list, in the order they come, so a case can
// compare the whole run at once. The progress calls and the failure details are dropped, which
// keeps the expected lists short.
class RecordingExtractionHost final : public ExtractionHost {
  public:
    void ReportNoScanner(const std::string& source) override {
        calls.push_back("no scanner " + source);
    }
    // Left empty because a failed scan also arrives through ShowMessage, which is recorded, and in
    // the outcome's count.
    void ReportFailedScan(const std::string&, ScanResult, const velmora::SystemError&) override {}
    // The title is not recorded, so the cases list the text alone.
    void ShowMessage(const std::string& text, const std::string&) override {
        calls.push_back(text);
    }
    void ShowNotice(const std::string& text) override { calls.push_back("notice " + text); }
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void SetPos(int) override {}
    void StepIt() override {}

    std::vector<std::string> calls;
};

// Files every case can name: "@" in a case stands for the test's folder and a slash.
void WriteSources(const TemporaryFolder& folder) {
    folder.Write("a.c", "/* a */");
    folder.Write("b.c", "/* b */");
    folder.Write("c.cpp", "x;\n// c\n");
    folder.Write("d.htm", "<p>\r\n<!d>");
    folder.Write("x.h", "/* in a header */");
    // Has a scannable extension and serves both as a source and as a destination, for the case in
    // which the two are one file.
    folder.Write("out.c", "old");
}

// The slash is added here, so a case writes "@a.c" for a file directly in the folder. Texts
// without "@" come back unchanged.
std::string Expand(const std::string& text, const std::string& root) {
    std::string expanded;
    for (const char character : text) {
        expanded += character == '@' ? root + "/" : std::string(1, character);
    }
    return expanded;
}

struct ExtractionCase {
    const char* note;
    std::vector<std::string> sources;
    std::string destination;  // relative to the folder; before the run it holds "old"
    bool append;
    bool lineLabels;
    std::string expected;  // the destination afterwards
    // Counts sources that were skipped, failed or not reached because the run ended early, so it
    // can be larger than the number of entries in calls.
    std::size_t failedSources;
    bool destinationFailed;
    std::vector<std::string> calls;
};

const ExtractionCase kExtractionCases[] = {
    {"first replaces, the next appends",
     {"a.c", "b.c"},
     "out.txt",
     false,
     false,
     " a   \r\n b */  \r\n",
     0,
     false,
     {}},
    {"append: every scan adds, one notice",
     {"a.c", "b.c"},
     "out.txt",
     true,
     false,
     "old a */  \r\n b */  \r\n",
     0,
     false,
     {"notice APPEND !"}},
    {"order as given",
     {"c.cpp", "a.c"},
     "out.txt",
     false,
     false,
     "// c\r\n a */  \r\n",
     0,
     false,
     {}},
    {"no scanner: skipped, the next still replaces",
     {"x.h", "a.c"},
     "out.txt",
     false,
     false,
     " a   \r\n",
     1,
     false,
     {"no scanner @x.h"}},
    {"missing source in the middle",
     {"a.c", "missing.c", "b.c"},
     "out.txt",
     false,
     false,
     " a   \r\n b */  \r\n",
     1,
     false,
     {"There was a problem while opening\nthe source file !"}},
    {"a failed first source replaces nothing",
     {"missing.c", "a.c"},
     "out.txt",
     false,
     false,
     " a   \r\n",
     1,
     false,
     {"There was a problem while opening\nthe source file !"}},
    {"nothing scannable keeps the destination",
     {"x.h", "missing.cpp"},
     "out.txt",
     false,
     false,
     "old",
     2,
     false,
     {"no scanner @x.h", "There was a problem while opening\nthe source file !"}},
    {"the destination among the sources is refused and kept",
     {"a.c", "out.c", "b.c"},
     "out.c",
     false,
     false,
     "old",
     3,
     false,
     {"The source and the destination\nare the same file !"}},
    {"labels",
     {"a.c", "c.cpp", "d.htm"},
     "out.txt",
     false,
     true,
     "@a.c:1:  a   \r\n@c.cpp:2: // c\r\n@d.htm:2: d\r\n",
     0,
     false,
     {}},
    {"a destination that cannot be opened ends the run",
     {"a.c", "b.c", "x.h"},
     "none/out.txt",
     false,
     false,
     "",
     3,
     true,
     {"There was a problem while opening\nthe destination file !"}},
};

// Names the case by its note in GoogleTest's output; it is found through the namespace of
// ExtractionCase.
void PrintTo(const ExtractionCase& c, std::ostream* out) {
    *out << c.note;
}

class ExtractionTest : public ::testing::TestWithParam<ExtractionCase> {};

TEST_P(ExtractionTest, ScansEachSourceInOrder) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    WriteSources(folder);
    // out.c has already been written with "old", and a path with a slash lies in a folder that
    // must stay missing, so neither is written here.
    if (c.destination != "out.c" && c.destination.find('/') == std::string::npos) {
        folder.Write(c.destination, "old");
    }
    Extraction extraction;
    for (const auto& source : c.sources) {
        extraction.sources.push_back(folder.Path(source));
    }
    extraction.destinationPath = folder.Path(c.destination);
    extraction.append = c.append;
    extraction.lineLabels = c.lineLabels;
    RecordingExtractionHost host;

    const auto outcome = ExtractComments(extraction, host);

    EXPECT_EQ(outcome.failedSources, c.failedSources);
    EXPECT_EQ(outcome.destinationFailed, c.destinationFailed);
    std::vector<std::string> calls;
    for (const auto& call : c.calls) {
        // The expected calls can name sources too, as in "no scanner @x.h", and get the same
        // folder as the expected text.
        calls.push_back(Expand(call, folder.root()));
    }
    EXPECT_EQ(host.calls, calls);
    // A destination that could not be opened must not have been created either, so there is no
    // content to compare.
    if (c.destinationFailed) {
        EXPECT_FALSE(folder.Exists(c.destination));
    } else {
        EXPECT_EQ(ReadFile(extraction.destinationPath), Expand(c.expected, folder.root()));
    }
}

INSTANTIATE_TEST_SUITE_P(Extraction, ExtractionTest, ::testing::ValuesIn(kExtractionCases));

// One run over several sources writes what a run over the first source followed by one
// appending run for each further source writes, also when the extract of one source fills the
// run's buffer several times over.
TEST(Extraction, SeveralSourcesEqualTheFirstRunThenOneAppendingRunEach) {
    struct Case {
        std::vector<std::string> sources;
        bool append;
        bool lineLabels;
    };
    // The first source of each list has to be scannable. The one-by-one runs replace at index 0
    // and append from then on, while the joint run replaces at its first successful scan; the two
    // agree only when these are the same. Sources that fail may stand further back, like x.h and
    // missing.c.
    const Case cases[] = {
        {{"a.c", "b.c", "c.cpp", "d.htm"}, false, false},
        {{"a.c", "b.c", "c.cpp", "d.htm"}, true, false},
        {{"c.cpp", "x.h", "missing.c", "a.c", "big.c", "b.c", "big.c"}, false, false},
        {{"big.c", "a.c", "big.c", "c.cpp"}, true, true},
        {{"d.htm", "big.c", "e.frm", "c.cpp"}, false, true},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        WriteSources(folder);
        folder.Write("e.frm", "x = 1 ' e\r\n");
        std::string big;
        // The 40,000 lines come to 868,890 bytes: 17 fixed bytes each, plus 188,890 digits in the
        // numbers.
        for (int i = 0; i < 40'000; ++i) {
            big += "x; /* block " + std::to_string(i) + " */\r\n";
        }
        folder.Write("big.c", big);
        folder.Write("together.txt", "old");
        folder.Write("one-by-one.txt", "old");
        RecordingExtractionHost host;
        Extraction together;
        for (const auto& source : c.sources) {
            together.sources.push_back(folder.Path(source));
        }
        together.destinationPath = folder.Path("together.txt");
        together.append = c.append;
        together.lineLabels = c.lineLabels;

        ExtractComments(together, host);
        for (std::size_t i = 0; i < c.sources.size(); ++i) {
            // Copies the joint run with its label setting, then narrows it to one source and turns
            // it to the other file. From the second source on it must append, or it would wipe out
            // the extracts before it.
            Extraction one = together;
            one.sources = {together.sources[i]};
            one.destinationPath = folder.Path("one-by-one.txt");
            one.append = c.append || i > 0;
            ExtractComments(one, host);
        }

        const std::string expected = ReadFile(folder.Path("one-by-one.txt"));
        // "old" has 3 bytes, so this makes sure that something was extracted; two untouched files
        // would be equal as well.
        EXPECT_GT(expected.size(), 3u) << c.sources.front();
        // EXPECT_TRUE on the comparison, as EXPECT_EQ would print two texts of this size when they
        // differ.
        EXPECT_TRUE(ReadFile(folder.Path("together.txt")) == expected) << c.sources.front();
    }
}

// Standard output: written straight through, the source that is the output itself refused.
TEST(Extraction, ADescriptorIsWrittenThroughAndNeverReadBack) {
    TemporaryFolder folder;
    WriteSources(folder);
    // The name ends in cpp so that a scanner exists for it; the refusal then has to come from its
    // being the output and not from its extension.
    const auto outputPath = folder.Write("stdout.cpp", "");
    // Opened for writing alone, so reading the output back through this descriptor would fail, and
    // with O_APPEND, so each write goes to the end.
    const int output = open(outputPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(output, 0);
    Extraction extraction;
    extraction.sources = {folder.Path("a.c"), outputPath, folder.Path("c.cpp")};
    extraction.destinationPath = "-";
    extraction.destinationFd = output;
    RecordingExtractionHost host;

    const auto outcome = ExtractComments(extraction, host);
    // The test opened the descriptor and closes it itself, after the run has finished with it.
    close(output);

    // With a descriptor, the source that is the output is the one source refused and the run goes
    // on to c.cpp. With a destination path, the table above expects the whole run to be refused.
    EXPECT_EQ(outcome.failedSources, 1u);
    EXPECT_EQ(host.calls,
              std::vector<std::string>{"The source and the destination\nare the same file !"});
    EXPECT_EQ(ReadFile(outputPath), " a   \r\n// c\r\n");
    EXPECT_FALSE(folder.Exists("-"));
}

}  // namespace
}  // namespace comment
