// Murkel's command line against the faults a result file must survive: whatever happens, the
// destination holds its old content or the whole transformed copy, and nothing else is left.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tuple>

#include "murkel/key_cipher.h"
#include "velmora/testing/program_run.h"
#include "velmora/testing/result_faults.h"
#include "velmora/testing/temporary_folder.h"

namespace murkel {
namespace {

using velmora::testing::FaultCase;
using velmora::testing::Temporary;

constexpr const char* kKey = "secret";

std::string Transformed(const std::string& bytes) {
    std::string result = bytes;
    XorBlock(reinterpret_cast<unsigned char*>(result.data()), result.size(), KeyByte(kKey));
    return result;
}

velmora::testing::ToolUnderTest Murkel(const std::string& keyFile) {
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
    return tool;
}

// Every replacing case with each kind of temporary file.
class MurkelFaults : public ::testing::TestWithParam<std::tuple<FaultCase, Temporary>> {};

TEST_P(MurkelFaults, DestinationHoldsTheOldOrTheWholeNewContent) {
    velmora::testing::TemporaryFolder keys;
    chmod(keys.root().c_str(), 0755);
    auto tool = Murkel(keys.Write("key", std::string(kKey) + "\n"));
    tool.temporary = std::get<Temporary>(GetParam());
    velmora::testing::ExpectOldOrWholeResult(std::get<FaultCase>(GetParam()), tool);
}

// Every fatal signal as the copy made in TMPDIR goes into a file whose folder takes no new one:
// the copy ends whole, then the signal ends the run.
class MurkelSignalDuringCopyIn : public ::testing::TestWithParam<velmora::testing::SignalCase> {};

TEST_P(MurkelSignalDuringCopyIn, WaitsUntilTheCopyIsWhole) {
    velmora::testing::TemporaryFolder keys;
    chmod(keys.root().c_str(), 0755);
    const auto tool = Murkel(keys.Write("key", std::string(kKey) + "\n"));
    const FaultCase fault{"CopyingIn",
                          velmora::testing::Fault::SignalDuringCopyIn,
                          true,
                          false,
                          velmora::testing::Folder::ReadOnly,
                          velmora::testing::StatusAfterSignal(GetParam().signal),
                          velmora::testing::Outcome::New};
    velmora::testing::ExpectOldOrWholeResult(fault, tool, GetParam().signal);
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

// One file as source and destination in a folder that takes no new files: the whole copy is made
// elsewhere first, so the file is transformed, not lost.
TEST(MurkelSameFile, IsTransformedInAFolderWithoutNewFiles) {
    if (!velmora::testing::RunningAsRoot()) {
        GTEST_SKIP() << "an ordinary user's run needs root to set up";
    }
    velmora::testing::TemporaryFolder folder;
    chmod(folder.root().c_str(), 0755);
    const std::string content(300000, 'q');
    const auto file = folder.Write("locked/file", content);
    const auto keyFile = folder.Write("key", std::string(kKey) + "\n");
    chmod(file.c_str(), 0666);
    chmod(folder.Path("locked").c_str(), 0555);
    velmora::testing::ProgramOptions options;
    options.arguments = {"--encrypt", "--key-file", keyFile, file, folder.Path("locked/./file")};
    options.asNobody = true;

    EXPECT_EQ(RunProgram(velmora::testing::BuiltProgram("murkel"), options), 0);
    EXPECT_EQ(velmora::testing::ReadFile(file), Transformed(content));
    EXPECT_EQ(folder.Names("locked"), std::vector<std::string>{"file"});
}

INSTANTIATE_TEST_SUITE_P(Murkel, MurkelSignalDuringCopyIn,
                         ::testing::ValuesIn(velmora::testing::kFatalSignals),
                         [](const auto& entry) { return std::string(entry.param.name); });
INSTANTIATE_TEST_SUITE_P(
    Murkel, MurkelFaults,
    ::testing::Combine(::testing::ValuesIn(velmora::testing::kReplacingFaults),
                       ::testing::Values(Temporary::Unnamed, Temporary::Named)),
    [](const auto& entry) { return std::apply(velmora::testing::CaseName, entry.param); });

}  // namespace
}  // namespace murkel
