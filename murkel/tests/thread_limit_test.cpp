// Murkel's command line where no thread can start, as at a container's pids limit or under
// `ulimit -u`: run as an ordinary user whose process limit is 1, the transform does all its
// work on its one thread and writes byte for byte what a run without the limit writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "velmora/testing/program_run.h"
#include "velmora/testing/temporary_folder.h"

namespace murkel {
namespace {

using velmora::testing::ProgramOptions;
using velmora::testing::TemporaryFolder;

struct LimitCase {
    const char* name;
    std::size_t sourceBytes;  // 6 fits a buffer; 3 MiB gets a helper where threads may start
    bool existingDestination;
    bool toStandardOutput;  // DESTINATION /dev/stdout
};

// clang-format off
const LimitCase kLimitCases[] = {
    {"SmallFile", 6, false, false},
    {"SmallFileOverAnExistingOne", 6, true, false},
    {"LargeFile", 3 << 20, false, false},
    {"LargeFileOverAnExistingOne", 3 << 20, true, false},
    {"LargeFileToStandardOutput", 3 << 20, false, true},
};
// clang-format on

inline void PrintTo(const LimitCase& limit, std::ostream* out) {
    *out << limit.name;
}

std::string Source(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
    }
    return bytes;
}

struct Outcome {
    int status = -1;
    std::string result;
    std::string errors;
};

// One run in a folder of its own that an ordinary user may write; `processLimit` -1 for none.
Outcome RunMurkel(const LimitCase& limit, long long processLimit) {
    TemporaryFolder folder;
    ProgramOptions options;
    options.asNobody = velmora::testing::RunningAsRoot();
    options.processLimit = processLimit;
    const std::string destination = folder.Path(limit.toStandardOutput ? "output" : "result");
    if (limit.existingDestination) {
        folder.Write("result", "old content");
    }
    if (limit.toStandardOutput) {
        folder.Write("output");  // the user's own, for murkel to open again as /dev/stdout
    }
    options.arguments = {"--encrypt", "--key-file", folder.Write("key", "k3y\n"),
                         folder.Write("source", Source(limit.sourceBytes)),
                         limit.toStandardOutput ? "/dev/stdout" : destination};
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
        velmora::testing::RunProgram(velmora::testing::BuiltProgram("murkel"), options);
    outcome.result = velmora::testing::ReadFile(destination);
    outcome.errors = velmora::testing::ReadFile(folder.Path("errors"));
    return outcome;
}

class MurkelWithoutThreads : public ::testing::TestWithParam<LimitCase> {};

TEST_P(MurkelWithoutThreads, WritesWhatAnUnlimitedRunWrites) {
    if (velmora::testing::RunningAsRoot() && !velmora::testing::CanRunAsNobody()) {
        GTEST_SKIP() << "no ordinary user to run as (uid 65534 is not mapped here), and root "
                        "passes the process limit";
    }
    const Outcome unlimited = RunMurkel(GetParam(), -1);
    const Outcome limited = RunMurkel(GetParam(), 1);

    ASSERT_EQ(unlimited.status, 0) << unlimited.errors;
    EXPECT_EQ(limited.status, 0) << limited.errors;
    EXPECT_EQ(limited.errors, unlimited.errors);  // the success line, for standard output
    EXPECT_EQ(unlimited.result.size(), GetParam().sourceBytes);
    EXPECT_NE(unlimited.result, Source(GetParam().sourceBytes));
    EXPECT_TRUE(limited.result == unlimited.result)
        << limited.result.size() << " bytes against " << unlimited.result.size();
}

INSTANTIATE_TEST_SUITE_P(Murkel, MurkelWithoutThreads, ::testing::ValuesIn(kLimitCases),
                         [](const auto& entry) { return std::string(entry.param.name); });

}  // namespace
}  // namespace murkel
