// Comment's command line against the faults a result file must survive: whatever happens, the
// destination holds its old content or the whole new extract (appended: the old content and
// the whole extract after it), and nothing else is left.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <tuple>

#include <chrono>
#include <csignal>
#include <thread>

#include "velmora/testing/program_run.h"
#include "velmora/testing/result_faults.h"
#include "velmora/testing/temporary_folder.h"

namespace comment {
namespace {

using velmora::testing::Fault;
using velmora::testing::FaultCase;
using velmora::testing::Folder;
using velmora::testing::Outcome;
using velmora::testing::Temporary;

// One block comment a line: "/*xx*/" and a newline.
std::string Source(char fill, std::size_t size) {
    const std::string line = std::string("/*") + fill + fill + "*/\n";
    std::string source;
    source.reserve(size);
    while (source.size() + line.size() <= size) {
        source += line;
    }
    return source;
}

// Replacing, each closing */ becomes two blanks; appending, it stays and they follow it.
std::string Extract(const std::string& source, bool append) {
    std::string extract;
    for (std::size_t at = 0; at + 7 <= source.size(); at += 7) {
        extract += source.substr(at + 2, 2) + (append ? "*/  \r\n" : "  \r\n");
    }
    return extract;
}

velmora::testing::ToolUnderTest Comment(bool append) {
    velmora::testing::ToolUnderTest tool;
    tool.program = velmora::testing::BuiltProgram("comment");
    tool.sourceName = "source.c";
    if (append) {
        tool.options = {"--append"};
    }
    tool.appends = append;
    // Twice the size asked for, more than a block: on the small tmpfs of the full-disk cases
    // the extract is then written behind on a helper thread, whose failed write must end the
    // run as one on the program's own thread does.
    tool.source = [](char fill, std::size_t size) { return Source(fill, 2 * size); };
    tool.result = [append](const std::string& old, const std::string& source) {
        return (append ? old : std::string()) + Extract(source, append);
    };
    return tool;
}

// Every replacing case with each kind of temporary file.
class CommentReplacing : public ::testing::TestWithParam<std::tuple<FaultCase, Temporary>> {};
class CommentAppending : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CommentReplacing, DestinationHoldsTheOldOrTheWholeExtract) {
    auto tool = Comment(false);
    tool.temporary = std::get<Temporary>(GetParam());
    velmora::testing::ExpectOldOrWholeResult(std::get<FaultCase>(GetParam()), tool);
}

TEST_P(CommentAppending, DestinationHoldsTheOldContentAloneOrWithTheWholeExtract) {
    velmora::testing::ExpectOldOrWholeResult(GetParam(), Comment(true));
}

// clang-format off
const FaultCase kAppending[] = {
    {"Terminated", Fault::Terminate, true, false, Folder::Plain, 128 + SIGTERM, Outcome::Old},
    {"TerminatedIntoANewFile", Fault::Terminate, false, false, Folder::Plain, 128 + SIGTERM, Outcome::Absent},
    {"KilledIntoANewFile", Fault::Kill, false, false, Folder::Plain, 128 + SIGKILL, Outcome::Absent},
    {"FullDisk", Fault::FullDisk, true, false, Folder::Plain, 1, Outcome::Old},
    {"FileSizeLimit", Fault::FileSizeLimit, true, false, Folder::Plain, 1, Outcome::Old},
    {"TwoWriters", Fault::SecondWriter, true, false, Folder::Plain, 0, Outcome::New},
    {"TwoWritersIntoANewFile", Fault::SecondWriter, false, false, Folder::Plain, 0, Outcome::New},
    {"ReadOnlyFolder", Fault::None, true, false, Folder::ReadOnly, 0, Outcome::New},
    {"ReadOnlyFolderAndTerminated", Fault::Terminate, true, false, Folder::ReadOnly, 128 + SIGTERM, Outcome::Old},
    {"StickyFolderAndFileSizeLimit", Fault::FileSizeLimit, true, false, Folder::Sticky, 1, Outcome::Old},
};
// clang-format on

// Several sources make one result: a fault while the second is scanned leaves the destination
// as it was, not with the first source's extract alone.
struct SeveralSourcesCase {
    const char* name;
    bool append;
    Fault fault;  // Terminate (part way through the second source) or FileSizeLimit
    int expectedStatus;
};

// clang-format off
const SeveralSourcesCase kSeveralSources[] = {
    {"ReplacingTerminated", false, Fault::Terminate, 128 + SIGTERM},
    {"AppendingTerminated", true, Fault::Terminate, 128 + SIGTERM},
    {"ReplacingFileSizeLimit", false, Fault::FileSizeLimit, 1},
    {"AppendingFileSizeLimit", true, Fault::FileSizeLimit, 1},
};
// clang-format on

inline void PrintTo(const SeveralSourcesCase& fault, std::ostream* out) {
    *out << fault.name;
}

class CommentSeveralSources : public ::testing::TestWithParam<SeveralSourcesCase> {};

TEST_P(CommentSeveralSources, FaultInALaterSourceLeavesTheOldContent) {
    const auto& fault = GetParam();
    velmora::testing::TemporaryFolder folder;
    const auto work = folder.MakeFolder("work");
    const std::string destination = work + "/dst";
    velmora::testing::WriteFile(destination, velmora::testing::kOldContent);
    const auto first = folder.Write("first.c", "/* first */\n");
    const auto secondBytes = Source('b', std::size_t{1} << 20);
    const auto second = fault.fault == Fault::Terminate ? folder.MakeFifo("second.c")
                                                        : folder.Write("second.c", secondBytes);

    velmora::testing::ProgramOptions options;
    if (fault.append) {
        options.arguments.push_back("--append");
    }
    options.arguments.insert(options.arguments.end(), {first, second, destination});
    options.fileSizeLimit = fault.fault == Fault::FileSizeLimit ? 64 << 10 : -1;
    velmora::testing::ChildProgram child(velmora::testing::BuiltProgram("comment"), options);
    if (fault.fault == Fault::Terminate) {
        const int writer = open(second.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        // Past the pipe's buffer, so that part of the second extract has been written.
        for (std::size_t at = 0; at < secondBytes.size() / 2;) {
            const auto count = write(writer, secondBytes.data() + at, secondBytes.size() / 2 - at);
            ASSERT_GT(count, 0);
            at += static_cast<std::size_t>(count);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        child.Signal(SIGTERM);
        close(writer);
    }

    EXPECT_EQ(child.Wait(), fault.expectedStatus);
    EXPECT_EQ(velmora::testing::ReadFile(destination), velmora::testing::kOldContent);
    EXPECT_EQ(folder.Names("work"), std::vector<std::string>{"dst"});
}

// Every signal that would end the run, where it reaches it: while the extract replaces a file
// through a hidden named temporary one, while it is appended, and while a result that waited in
// TMPDIR is copied into a file whose folder takes no new one (which the signal must not cut).
struct SignalStage {
    const char* name;
    bool append;
    Temporary temporary;
    Fault fault;
    Folder folder;
    Outcome outcome;
};

// clang-format off
const SignalStage kSignalStages[] = {
    {"Replacing", false, Temporary::Named, Fault::Terminate, Folder::Plain, Outcome::Old},
    {"ReplacingUnnamed", false, Temporary::Unnamed, Fault::Terminate, Folder::Plain, Outcome::Old},
    {"Appending", true, Temporary::Unnamed, Fault::Terminate, Folder::Plain, Outcome::Old},
    {"CopyingIn", false, Temporary::Unnamed, Fault::SignalDuringCopyIn, Folder::ReadOnly, Outcome::New},
};
// clang-format on

inline void PrintTo(const SignalStage& stage, std::ostream* out) {
    *out << stage.name;
}

class CommentSignals
    : public ::testing::TestWithParam<std::tuple<velmora::testing::SignalCase, SignalStage>> {};

TEST_P(CommentSignals, EndTheRunWithTheSignalAndLeaveTheOldOrTheWholeResult) {
    const auto& [signal, stage] = GetParam();
    auto tool = Comment(stage.append);
    tool.temporary = stage.temporary;
    const FaultCase fault{stage.name,   stage.fault,
                          true,         false,
                          stage.folder, velmora::testing::StatusAfterSignal(signal.signal),
                          stage.outcome};
    velmora::testing::ExpectOldOrWholeResult(fault, tool, signal.signal);
}

INSTANTIATE_TEST_SUITE_P(Comment, CommentSignals,
                         ::testing::Combine(::testing::ValuesIn(velmora::testing::kFatalSignals),
                                            ::testing::ValuesIn(kSignalStages)),
                         [](const auto& entry) {
                             return std::string(std::get<1>(entry.param).name) + "_" +
                                    std::get<0>(entry.param).name;
                         });

const auto kCaseName = [](const auto& entry) { return std::string(entry.param.name); };
INSTANTIATE_TEST_SUITE_P(
    Comment, CommentReplacing,
    ::testing::Combine(::testing::ValuesIn(velmora::testing::kReplacingFaults),
                       ::testing::Values(Temporary::Unnamed, Temporary::Named)),
    [](const auto& entry) { return std::apply(velmora::testing::CaseName, entry.param); });
INSTANTIATE_TEST_SUITE_P(Comment, CommentAppending, ::testing::ValuesIn(kAppending), kCaseName);
INSTANTIATE_TEST_SUITE_P(Comment, CommentSeveralSources, ::testing::ValuesIn(kSeveralSources),
                         kCaseName);

}  // namespace
}  // namespace comment
