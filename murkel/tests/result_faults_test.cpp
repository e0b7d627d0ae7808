// Murkel's command line against the faults a result file must survive: whatever happens, the
// destination holds its old content or the whole transformed copy, and nothing else is left.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "murkel/key_cipher.h"
#include "velmora/testing/program_run.h"
#include "velmora/testing/result_faults.h"
#include "velmora/testing/temporary_folder.h"

namespace murkel {
namespace {

using velmora::testing::Fault;
using velmora::testing::FaultCase;
using velmora::testing::Folder;
using velmora::testing::Outcome;

constexpr const char* kKey = "secret";

std::string Transformed(const std::string& bytes) {
    std::string result = bytes;
    XorBlock(reinterpret_cast<unsigned char*>(result.data()), result.size(), KeyByte(kKey));
    return result;
}

class MurkelFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(MurkelFaults, DestinationHoldsTheOldOrTheWholeNewContent) {
    const FaultCase& fault = GetParam();
    velmora::testing::TemporaryFolder keys;
    chmod(keys.root().c_str(), 0755);
    const auto keyFile = keys.Write("key", std::string(kKey) + "\n");
    velmora::testing::ToolUnderTest tool;
    tool.program = velmora::testing::BuiltProgram("murkel");
    tool.sourceName = "source.bin";
    tool.options = {"--encrypt", "--key-file", keyFile};
    tool.source = [](char fill, std::size_t size) {
        std::string bytes(size, fill);
        for (std::size_t i = 0; i < size; i += 97) {
            bytes[i] = static_cast<char>(i);
        }
        return bytes;
    };
    tool.result = [](const std::string&, const std::string& source) { return Transformed(source); };

    const auto run = RunFaultCase(fault, tool);
    if (!run.skipped.empty()) {
        GTEST_SKIP() << run.skipped;
    }

    EXPECT_EQ(run.status, fault.expectedStatus);
    if (fault.outcome == Outcome::Absent) {
        EXPECT_FALSE(run.destination.has_value());
    } else {
        ASSERT_TRUE(run.destination.has_value());
        EXPECT_THAT(run.expected, ::testing::Contains(*run.destination))
            << "destination of " << run.destination->size() << " bytes";
    }
    if (fault.hardLinked) {
        EXPECT_EQ(run.otherName, velmora::testing::kOldContent) << "the other name keeps the old";
    }
    std::vector<std::string> names;
    if (run.destination) {
        names.push_back("dst");
    }
    if (fault.fault == Fault::FullDisk) {
        names.push_back("filler");
    }
    if (fault.hardLinked) {
        names.push_back("other");
    }
    EXPECT_EQ(run.names, names) << "nothing left beside the destination";
}

// With the destination on standard output, the copy is all that goes there; the success line
// goes to standard error.
TEST(MurkelStandardOutput, HoldsNothingButTheTransformedBytes) {
    for (const bool throughAPipe : {false, true}) {
        velmora::testing::TemporaryFolder folder;
        const std::string source(1000, 's');
        const auto sourcePath = folder.Write("source", source);
        const auto keyFile = folder.Write("key", std::string(kKey) + "\n");
        velmora::testing::ProgramOptions options;
        options.arguments = {"--encrypt", "--key-file", keyFile, sourcePath, "/dev/stdout"};
        options.output = throughAPipe ? folder.MakeFifo("pipe") : folder.Path("output");
        options.error = folder.Path("error");
        // Held open for reading, so the program's end of the pipe opens at once.
        const int reader = throughAPipe ? open(options.output.c_str(), O_RDWR | O_CLOEXEC) : -1;

        const int status = RunProgram(velmora::testing::BuiltProgram("murkel"), options);

        std::string written;
        if (throughAPipe) {
            written.resize(2 * source.size());
            const auto count = read(reader, written.data(), written.size());
            written.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
            close(reader);
        } else {
            written = velmora::testing::ReadFile(options.output);
        }
        EXPECT_EQ(status, 0) << throughAPipe;
        EXPECT_EQ(written, Transformed(source)) << throughAPipe;
        EXPECT_THAT(velmora::testing::ReadFile(options.error),
                    ::testing::HasSubstr("File encryption process complete !"))
            << throughAPipe;
    }
}

// clang-format off
const FaultCase kFaults[] = {
    {"TerminatedOverAnExistingFile", Fault::Terminate, true, false, Folder::Plain, 128 + SIGTERM, Outcome::Old},
    {"TerminatedIntoANewFile", Fault::Terminate, false, false, Folder::Plain, 128 + SIGTERM, Outcome::Absent},
    {"KilledOverAnExistingFile", Fault::Kill, true, false, Folder::Plain, 128 + SIGKILL, Outcome::Old},
    {"KilledIntoANewFile", Fault::Kill, false, false, Folder::Plain, 128 + SIGKILL, Outcome::Absent},
    {"FullDisk", Fault::FullDisk, true, false, Folder::Plain, 1, Outcome::Old},
    {"FullDiskUnderAHardLink", Fault::FullDisk, true, true, Folder::Plain, 1, Outcome::Old},
    {"FileSizeLimit", Fault::FileSizeLimit, true, false, Folder::Plain, 1, Outcome::Old},
    {"FileSizeLimitForANewFile", Fault::FileSizeLimit, false, false, Folder::Plain, 1, Outcome::Absent},
    {"TwoWritersIntoANewFile", Fault::SecondWriter, false, false, Folder::Plain, 0, Outcome::New},
    {"HardLinkedDestinationIsReplaced", Fault::None, true, true, Folder::Plain, 0, Outcome::New},
    {"StickyFolderOfAnother", Fault::None, true, false, Folder::Sticky, 0, Outcome::New},
    {"ReadOnlyFolder", Fault::None, true, false, Folder::ReadOnly, 0, Outcome::New},
    {"ReadOnlyFolderAndFullDisk", Fault::FullDisk, true, false, Folder::ReadOnly, 1, Outcome::Old},
    {"ReadOnlyFolderAndFileSizeLimit", Fault::FileSizeLimit, true, false, Folder::ReadOnly, 1, Outcome::Old},
    {"ReadOnlyFolderAndTerminated", Fault::Terminate, true, false, Folder::ReadOnly, 128 + SIGTERM, Outcome::Old},
    {"StickyFolderAndKilled", Fault::Kill, true, false, Folder::Sticky, 128 + SIGKILL, Outcome::Old},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Murkel, MurkelFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& entry) { return std::string(entry.param.name); });

}  // namespace
}  // namespace murkel
