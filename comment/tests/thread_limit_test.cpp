// Comment's command line where no thread can start, as at a container's pids limit or under
// `ulimit -u`: run as an ordinary user whose process limit is 1, the run does all its work on
// its one thread and writes byte for byte what a run without the limit writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velmora/testing/program_run.h"
#include "velmora/testing/temporary_folder.h"
#include "velmora/testing/thread_limit.h"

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
    bool onTmpfs;           // where a large source's extract is written behind; else a disk's
};

// clang-format off
const LimitCase kLimitCases[] = {
    {"SmallSource", 16, 1, false, false, true},
    {"SmallSourceAppended", 16, 1, true, false, true},
    {"LargeSource", 3 << 20, 1, false, false, true},
    {"LargeSourceAppended", 3 << 20, 1, true, false, true},
    {"LargeSourceToStandardOutput", 3 << 20, 1, false, true, true},
    {"SmallSourceToStandardOutput", 16, 1, false, true, true},
    {"SeveralLargeSources", 3 << 20, 3, false, false, true},
    {"LargeSourceOnTheTemporaryFolder", 3 << 20, 1, false, false, false},
    {"LargeSourceAppendedOnTheTemporaryFolder", 3 << 20, 1, true, false, false},
};
// clang-format on

constexpr const char* kOld = "old content\r\n";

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

// The run's sources and destination in the folder; returns the file the extract goes to.
std::string Prepare(const LimitCase& limit, const TemporaryFolder& folder,
                    ProgramOptions& options) {
    if (limit.append) {
        options.arguments.push_back("--append");
    }
    for (int i = 0; i < limit.sources; ++i) {
        options.arguments.push_back(
            folder.Write("source" + std::to_string(i) + ".cpp", Source(limit.sourceBytes, i)));
    }
    const std::string destination = folder.Path(limit.toStandardOutput ? "output" : "extract.txt");
    folder.Write("extract.txt", kOld);
    options.arguments.push_back(limit.toStandardOutput ? "-" : destination);
    if (limit.toStandardOutput) {
        options.output = destination;
    }
    return destination;
}

class CommentWithoutThreads : public ::testing::TestWithParam<LimitCase> {};

TEST_P(CommentWithoutThreads, WritesWhatAnUnlimitedRunWrites) {
    if (const std::string why = velmora::testing::NoOrdinaryUser(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string under = GetParam().onTmpfs ? velmora::testing::MemoryFolder() : "";
    if (GetParam().onTmpfs && under.empty()) {
        GTEST_SKIP() << "no writable tmpfs at /dev/shm";
    }
    const auto [unlimited, limited] = velmora::testing::RunWithAndWithoutThreads(
        velmora::testing::BuiltProgram("comment"),
        [](const TemporaryFolder& folder, ProgramOptions& options) {
            return Prepare(GetParam(), folder, options);
        },
        under);

    ASSERT_EQ(unlimited.status, 0) << unlimited.errors;
    EXPECT_EQ(limited.status, 0) << limited.errors;
    EXPECT_EQ(limited.errors, "");
    EXPECT_FALSE(unlimited.result.empty());
    EXPECT_NE(unlimited.result, kOld);
    EXPECT_TRUE(limited.result == unlimited.result)
        << limited.result.size() << " bytes against " << unlimited.result.size();
}

INSTANTIATE_TEST_SUITE_P(Comment, CommentWithoutThreads, ::testing::ValuesIn(kLimitCases),
                         [](const auto& entry) { return std::string(entry.param.name); });

}  // namespace
}  // namespace comment
