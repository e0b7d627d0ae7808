// Murkel's command line where no thread can start, as at a container's pids limit or under
// `ulimit -u`: run as an ordinary user whose process limit is 1, the transform does all its
// work on its one thread and writes byte for byte what a run without the limit writes.
#include <gtest/gtest.h>

#include <string>

#include "velmora/testing/program_run.h"
#include "velmora/testing/temporary_folder.h"
#include "velmora/testing/thread_limit.h"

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

// The run's key, source and destination in the folder; returns the file the copy goes to.
std::string Prepare(const LimitCase& limit, const TemporaryFolder& folder,
                    ProgramOptions& options) {
    const std::string destination = folder.Path(limit.toStandardOutput ? "output" : "result");
    if (limit.existingDestination) {
        folder.Write("result", "old content");
    }
    if (limit.toStandardOutput) {
        folder.Write("output");  // the user's own, for murkel to open again as /dev/stdout
        options.output = destination;
    }
    options.arguments = {"--encrypt", "--key-file", folder.Write("key", "k3y\n"),
                         folder.Write("source", Source(limit.sourceBytes)),
                         limit.toStandardOutput ? "/dev/stdout" : destination};
    return destination;
}

class MurkelWithoutThreads : public ::testing::TestWithParam<LimitCase> {};

TEST_P(MurkelWithoutThreads, WritesWhatAnUnlimitedRunWrites) {
    if (const std::string why = velmora::testing::NoOrdinaryUser(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const auto [unlimited, limited] = velmora::testing::RunWithAndWithoutThreads(
        velmora::testing::BuiltProgram("murkel"),
        [](const TemporaryFolder& folder, ProgramOptions& options) {
            return Prepare(GetParam(), folder, options);
        });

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
