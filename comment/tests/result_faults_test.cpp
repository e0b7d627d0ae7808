// Comment's command line against the faults a result file must survive: whatever happens, the
// destination holds its old content or the whole new extract (appended: the old content and
// the whole extract after it), and nothing else is left.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <csignal>

#include "velmora/testing/program_run.h"
#include "velmora/testing/result_faults.h"

namespace comment {
namespace {

using velmora::testing::Fault;
using velmora::testing::FaultCase;
using velmora::testing::Folder;
using velmora::testing::Outcome;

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
    tool.source = Source;
    tool.result = [append](const std::string& old, const std::string& source) {
        return (append ? old : std::string()) + Extract(source, append);
    };
    return tool;
}

class CommentReplacing : public ::testing::TestWithParam<FaultCase> {};
class CommentAppending : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CommentReplacing, DestinationHoldsTheOldOrTheWholeExtract) {
    velmora::testing::ExpectOldOrWholeResult(GetParam(), Comment(false));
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

const auto kCaseName = [](const auto& entry) { return std::string(entry.param.name); };
INSTANTIATE_TEST_SUITE_P(Comment, CommentReplacing,
                         ::testing::ValuesIn(velmora::testing::kReplacingFaults), kCaseName);
INSTANTIATE_TEST_SUITE_P(Comment, CommentAppending, ::testing::ValuesIn(kAppending), kCaseName);

}  // namespace
}  // namespace comment
