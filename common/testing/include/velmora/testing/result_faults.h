// The faults a result file must survive, run against a tool's command line as a table: a
// signal part way, a full file system, the file-size limit, a second writer, a hard-linked
// destination, a sticky or read-only folder for an ordinary user. Each case reports what the
// destination's name and its folder hold afterwards.
#pragma once

#include <csignal>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velmora::testing {

enum class Fault {
    None,
    Terminate,      // SIGTERM (or the signal given) part way through a slow (FIFO) source
    Kill,           // SIGKILL part way through a slow source
    FileSizeLimit,  // a limit below the result's size, SIGXFSZ at its default
    FullDisk,       // the destination's file system full (a small tmpfs)
    SecondWriter,   // two runs at once into the one destination
    // The signal given as the result is copied into a destination whose folder takes no new
    // file (through the result shim): the copy ends first, then the signal ends the tool.
    SignalDuringCopyIn,
};

enum class Folder { Plain, Sticky, ReadOnly };  // the last two root's, the tool run as nobody

enum class Outcome { Old, New, Absent };

struct FaultCase {
    const char* name;
    Fault fault;
    bool destinationExists;
    bool hardLinked;  // the destination has a second name, "other", in its folder
    Folder folder;
    int expectedStatus;  // 128 + n for a signal n
    Outcome outcome;
};

// The replacing cases run twice: with the unnamed temporary file the system offers, and with the
// hidden named one a writer falls back to where it cannot link an unnamed file into place (the
// tool run without /proc).
enum class Temporary { Unnamed, Named };

struct ToolUnderTest {
    std::string program;
    std::string sourceName;  // the extension picks Comment's scanner
    std::vector<std::string> options;
    bool appends = false;
    // With Named, SIGKILL may leave the hidden temporary file behind, alone.
    Temporary temporary = Temporary::Unnamed;
    // The source's bytes; `fill` tells the sources of two writers apart.
    std::function<std::string(char fill, std::size_t size)> source;
    // What the destination holds when the run succeeded.
    std::function<std::string(const std::string& old, const std::string& source)> result;
};

struct FaultRun {
    std::string skipped;  // why the case cannot run here; empty when it ran
    int status = -1;
    std::optional<std::string> destination;  // absent when there is no file by that name
    std::optional<std::string> otherName;    // the hard link's other name
    std::vector<std::string> names;          // the destination's folder
    std::vector<std::string> expected;       // the destination's possible contents for Outcome
};

inline constexpr const char* kOldContent = "old content\r\n";

// The cases every tool that replaces a destination must pass.
// clang-format off
inline const FaultCase kReplacingFaults[] = {
    {"TerminatedOverAnExistingFile", Fault::Terminate, true, false, Folder::Plain, 128 + SIGTERM, Outcome::Old},
    {"TerminatedIntoANewFile", Fault::Terminate, false, false, Folder::Plain, 128 + SIGTERM, Outcome::Absent},
    {"KilledOverAnExistingFile", Fault::Kill, true, false, Folder::Plain, 128 + SIGKILL, Outcome::Old},
    {"KilledIntoANewFile", Fault::Kill, false, false, Folder::Plain, 128 + SIGKILL, Outcome::Absent},
    {"FullDisk", Fault::FullDisk, true, false, Folder::Plain, 1, Outcome::Old},
    {"FullDiskUnderAHardLink", Fault::FullDisk, true, true, Folder::Plain, 1, Outcome::Old},
    {"FileSizeLimit", Fault::FileSizeLimit, true, false, Folder::Plain, 1, Outcome::Old},
    {"FileSizeLimitForANewFile", Fault::FileSizeLimit, false, false, Folder::Plain, 1, Outcome::Absent},
    {"TwoWritersIntoANewFile", Fault::SecondWriter, false, false, Folder::Plain, 0, Outcome::New},
    {"TwoWritersOverAnExistingFile", Fault::SecondWriter, true, false, Folder::Plain, 0, Outcome::New},
    {"HardLinkedDestinationIsReplaced", Fault::None, true, true, Folder::Plain, 0, Outcome::New},
    {"StickyFolderOfAnother", Fault::None, true, false, Folder::Sticky, 0, Outcome::New},
    {"StickyFolderAndKilled", Fault::Kill, true, false, Folder::Sticky, 128 + SIGKILL, Outcome::Old},
    {"ReadOnlyFolder", Fault::None, true, false, Folder::ReadOnly, 0, Outcome::New},
    {"ReadOnlyFolderAndFullDisk", Fault::FullDisk, true, false, Folder::ReadOnly, 1, Outcome::Old},
    {"ReadOnlyFolderAndFileSizeLimit", Fault::FileSizeLimit, true, false, Folder::ReadOnly, 1, Outcome::Old},
    {"ReadOnlyFolderAndTerminated", Fault::Terminate, true, false, Folder::ReadOnly, 128 + SIGTERM, Outcome::Old},
    {"HardLinkInAReadOnlyFolderAndFullDisk", Fault::FullDisk, true, true, Folder::ReadOnly, 1, Outcome::Old},
};
// clang-format on

// Names the case in test output instead of its bytes.
inline void PrintTo(const FaultCase& fault, std::ostream* out) {
    *out << fault.name;
}

// "KilledIntoANewFile", "KilledIntoANewFile_NamedTemporary": a test name for the pair.
std::string CaseName(const FaultCase& fault, Temporary temporary);

// `signal` is what Terminate and SignalDuringCopyIn send.
FaultRun RunFaultCase(const FaultCase& fault, const ToolUnderTest& tool, int signal = SIGTERM);

// Runs the case and checks the run: its exit status, the destination holding one of the
// contents its outcome allows (or absent), a hard link's other name keeping the old content when
// the destination was replaced, and nothing else in the folder. Skips where the case cannot
// run here.
void ExpectOldOrWholeResult(const FaultCase& fault, const ToolUnderTest& tool,
                            int signal = SIGTERM);

// Every signal whose default action ends a process and that a handler may catch, as the
// signal tables send them.
struct SignalCase {
    const char* name;
    int signal;
};
// clang-format off
inline const SignalCase kFatalSignals[] = {
    {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT},
    {"SIGPIPE", SIGPIPE}, {"SIGALRM", SIGALRM}, {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2},
    {"SIGXCPU", SIGXCPU}, {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF}, {"SIGSEGV", SIGSEGV},
    {"SIGBUS", SIGBUS}, {"SIGILL", SIGILL}, {"SIGFPE", SIGFPE}, {"SIGABRT", SIGABRT},
};
// clang-format on
inline void PrintTo(const SignalCase& signal, std::ostream* out) {
    *out << signal.name;
}

// The status of a tool the signal ended: 128 + the signal, as the handler raises it again with
// the disposition that was there before. In a sanitizer build that disposition is the
// sanitizer's own handler for the faults, which reports and exits with 1.
int StatusAfterSignal(int signal);

}  // namespace velmora::testing
