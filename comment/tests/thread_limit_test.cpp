// Comment's command line where no thread can start, as at a container's pids limit or under
// `ulimit -u`: run as an ordinary user whose process limit is 1, the run does all its work on
// its one thread and writes byte for byte what a run without the limit writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "velmora/testing/program_run.h"
#include "velmora/testing/temporary_folder.h"

namespace comment {
namespace {

using velmora::testing::ProgramOptions;
using velmora::testing::TemporaryFolder;

struct LimitCase {
    const char* name;
    std::size_t sourceBytes;  // 16 fits a block; 3 MiB gets a helper where threads may start
    int sources;
    bool append;
    bool toStandardOutput;  // DESTINATION "-"
};

// clang-format off
const LimitCase kLimitCases[] = {
    {"SmallSource", 16, 1, false, false},
    {"SmallSourceAppended", 16, 1, true, false},
    {"LargeSource", 3 << 20, 1, false, false},
    {"LargeSourceAppended", 3 << 20, 1, true, false},
    {"LargeSourceToStandardOutput", 3 << 20, 1, false, true},
    {"SmallSourceToStandardOutput", 16, 1, false, true},
    {"SeveralLargeSources", 3 << 20, 3, false, false},
};
// clang-format on

inline void PrintTo(const LimitCase& limit, std::ostream* out) {
    *out << limit.name;
}

// Block and line comments over CR LF lines, cut to `size` bytes.
std::string Source(std::size_t size, int number) {
    const std::string line = "int x" + std::to_string(number) +
                             "; /* block\r\n comment */ y = a / b; // line comment\r\n";
    std::string source;
    while (source.size() < size) {
        source += line;
    }
    source.resize(size);
    return source;
}

struct Outcome {
    int status = -1;
    std::string extract;
    std::string errors;
};

// One run in a folder of its own that an ordinary user may write; `processLimit` -1 for none.
Outcome RunComment(const LimitCase& limit, long long processLimit) {
    TemporaryFolder folder;
    ProgramOptions options;
    options.asNobody = velmora::testing::RunningAsRoot();
    options.processLimit = processLimit;
    if (limit.append) {
        options.arguments.push_back("--append");
    }
    for (int i = 0; i < limit.sources; ++i) {
        options.arguments.push_back(
            folder.Write("source" + std::to_string(i) + ".cpp", Source(limit.sourceBytes, i)));
    }
    const std::string destination = folder.Path(limit.toStandardOutput ? "output" : "extract.txt");
    folder.Write("extract.txt", "old content\r\n");
    options.arguments.push_back(limit.toStandardOutput ? "-" : destination);
    options.output = limit.toStandardOutput ? destination : "/dev/null";
    options.error = folder.Path("errors");
    if (options.asNobody) {
        for (const auto& name : folder.Names()) {
            EXPECT_EQ(chown(folder.Path(name).c_str(), 65534, 65534), 0);
        }
        EXPECT_EQ(chown(folder.root().c_str(), 65534, 65534), 0);
    }
    Outcome outcome;
    outcome.status =
        velmora::testing::RunProgram(velmora::testing::BuiltProgram("comment"), options);
    outcome.extract = velmora::testing::ReadFile(destination);
    outcome.errors = velmora::testing::ReadFile(folder.Path("errors"));
    return outcome;
}

class CommentWithoutThreads : public ::testing::TestWithParam<LimitCase> {};

TEST_P(CommentWithoutThreads, WritesWhatAnUnlimitedRunWrites) {
    if (velmora::testing::RunningAsRoot() && !velmora::testing::CanRunAsNobody()) {
        GTEST_SKIP() << "no ordinary user to run as (uid 65534 is not mapped here), and root "
                        "passes the process limit";
    }
    const Outcome unlimited = RunComment(GetParam(), -1);
    const Outcome limited = RunComment(GetParam(), 1);

    ASSERT_EQ(unlimited.status, 0) << unlimited.errors;
    EXPECT_EQ(limited.status, 0) << limited.errors;
    EXPECT_EQ(limited.errors, "");
    EXPECT_FALSE(unlimited.extract.empty());
    EXPECT_NE(unlimited.extract, "old content\r\n");
    EXPECT_TRUE(limited.extract == unlimited.extract)
        << limited.extract.size() << " bytes against " << unlimited.extract.size();
}

INSTANTIATE_TEST_SUITE_P(Comment, CommentWithoutThreads, ::testing::ValuesIn(kLimitCases),
                         [](const auto& entry) { return std::string(entry.param.name); });

}  // namespace
}  // namespace comment
