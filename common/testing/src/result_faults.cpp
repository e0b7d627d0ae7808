/*
 * Runs a built tool under one staged fault, once or as two competing runs, and compares what is
 * left on disk with the contents allowed for that case. RunFaultCase sets up folder, destination
 * and sources, starts the children, feeds them through FIFOs where timing matters, and records
 * status, contents and names without judging them. ExpectOldOrWholeResult turns that record into a
 * skip or test expectations. Mounts and modes must be in place before the children start, and
 * results are read only after each child has ended.
 */
#include "velmora/testing/result_faults.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <thread>

#include "velmora/testing/program_run.h"
#include "velmora/testing/temporary_folder.h"

namespace velmora::testing {

namespace {

// The source is twice the small tmpfs (1048576 bytes against 524288) and 16 times the file size
// limit (65536), so a whole copy of it fits neither. It must also stay well above a pipe's buffer,
// because the signal cases stop halfway through it.
constexpr std::size_t kSourceSize = std::size_t{1} << 20;
constexpr std::size_t kSmallFileSystem = std::size_t{512} << 10;
constexpr long long kFileSizeLimit = 64 << 10;

bool Sends(Fault fault) {
    return fault == Fault::Terminate || fault == Fault::Kill;
}
bool UsesFifo(Fault fault) {
    return Sends(fault) || fault == Fault::SecondWriter;
}

void WriteToFifo(int fd, const std::string& bytes, std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to;) {
        const auto count = write(fd, bytes.data() + at, to - at);
        if (count <= 0) {
            return;  // the reader is gone
        }
        at += static_cast<std::size_t>(count);
    }
}

std::optional<std::string> ReadIfPresent(const std::string& path) {
    if (!Exists(path)) {
        return std::nullopt;
    }
    return ReadFile(path);
}

}  // namespace

// Matches what ChildProgram::Wait reports: SIGTERM, 15, gives 143. Under AddressSanitizer the
// runtime catches the three signals below itself and exits with 1, so no death by signal is seen.
int StatusAfterSignal(int signal) {
#if defined(__SANITIZE_ADDRESS__)
    if (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE) {
        return 1;
    }
#endif
    return 128 + signal;
}

std::string CaseName(const FaultCase& fault, Temporary temporary) {
    return std::string(fault.name) + (temporary == Temporary::Named ? "_NamedTemporary" : "");
}

FaultRun RunFaultCase(const FaultCase& fault, const ToolUnderTest& tool, int signal) {
    FaultRun run;
    // Root passes the permission checks by which the sticky and read-only folders refuse, so those
    // cases run as uid 65534.
    const bool asNobody = fault.folder != Folder::Plain;
    if (asNobody && !RunningAsRoot()) {
        run.skipped = "an ordinary user's run needs root to set up";
        return run;
    }
    if (tool.temporary == Temporary::Named && !CanHideProc()) {
        run.skipped =
            "/proc cannot be hidden from the tool here (no private mount namespace, or a sanitizer "
            "build)";
        return run;
    }
    TemporaryFolder folder;
    chmod(folder.root().c_str(), 0755);
    const auto work = folder.MakeFolder("work");
    // Declared after the folder, so it is unmounted before the folder is removed. The mount must
    // come before the destination, which has to lie on it, and before the children, which inherit
    // the mount namespace through fork.
    std::unique_ptr<SmallFileSystem> small;
    if (fault.fault == Fault::FullDisk) {
        small = std::make_unique<SmallFileSystem>(work, kSmallFileSystem);
        if (!small->mounted()) {
            run.skipped = "no private mount namespace for a small tmpfs here";
            return run;
        }
    }

    const std::string destination = work + "/dst";
    if (fault.destinationExists) {
        WriteFile(destination, kOldContent);
        // 0666 lets the unprivileged tool write the file itself, so that only the folder's mode
        // stands in its way.
        chmod(destination.c_str(), asNobody ? 0666 : 0644);
    }
    if (fault.hardLinked) {
        std::filesystem::create_hard_link(destination, work + "/other");
    }

    const auto sourceA = tool.source('a', kSourceSize);
    const auto sourceB = tool.source('b', kSourceSize);
    std::vector<std::string> sources{folder.Path(tool.sourceName)};
    if (UsesFifo(fault.fault)) {
        sources = {folder.MakeFifo("1-" + tool.sourceName)};
        if (fault.fault == Fault::SecondWriter) {
            sources.push_back(folder.MakeFifo("2-" + tool.sourceName));
        }
    } else {
        WriteFile(sources[0], sourceA);
    }

    // In the sticky folder uid 65534 may create files but not rename over or delete root's
    // destination; in the 0555 one it can create none.
    if (fault.folder == Folder::Sticky) {
        chmod(work.c_str(), 01777);
    } else if (fault.folder == Folder::ReadOnly) {
        chmod(work.c_str(), 0555);
    }
    // Comes after the destination, which needs its space first; the sources lie outside the tmpfs
    // and take none of it.
    if (fault.fault == Fault::FullDisk) {
        FillFileSystem(work + "/filler");
    }

    ProgramOptions options;
    options.asNobody = asNobody;
    options.withoutProc = tool.temporary == Temporary::Named;
    options.fileSizeLimit = fault.fault == Fault::FileSizeLimit ? kFileSizeLimit : -1;
    options.error = folder.Path("stderr");
    if (fault.fault == Fault::SignalDuringCopyIn) {
        options.shim = {"VELMORA_SHIM_SIGNAL_IN_COPY=" + std::to_string(signal)};
    }
    std::vector<std::unique_ptr<ChildProgram>> children;
    for (const auto& source : sources) {
        options.arguments = tool.options;
        options.arguments.push_back(source);
        options.arguments.push_back(destination);
        children.push_back(std::make_unique<ChildProgram>(tool.program, options));
    }

    if (UsesFifo(fault.fault)) {
        std::vector<int> writers;
        writers.reserve(sources.size());
        for (const auto& source : sources) {
            // Blocks until the tool opens its end for reading, so the children have to be running
            // already.
            writers.push_back(open(source.c_str(), O_WRONLY | O_CLOEXEC));
        }
        const std::string* bytes[] = {&sourceA, &sourceB};
        if (Sends(fault.fault)) {
            // Past the pipe's buffer, so the tool has written part of its result.
            WriteToFifo(writers[0], sourceA, 0, kSourceSize / 2);
            // The write returns once its last bytes fit in the pipe: with Linux's usual 65536-byte
            // buffer the tool has then read at least 458752 of 524288. The pause lets it take the
            // rest. The writer stays open until after the signal, since an end of file would pass
            // off half a source as a whole one.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            children[0]->Signal(fault.fault == Fault::Kill ? SIGKILL : signal);
        } else {
            // Each from its own thread: an appending run waits for the other one's lock
            // before it reads its source.
            std::vector<std::thread> feeders;
            for (std::size_t i = 0; i < writers.size(); ++i) {
                feeders.emplace_back([&, i] {
                    WriteToFifo(writers[i], *bytes[i], 0, bytes[i]->size());
                    close(writers[i]);
                    // Keeps the loop below from closing the descriptor again; each thread touches
                    // only its own element.
                    writers[i] = -1;
                });
            }
            for (auto& feeder : feeders) {
                feeder.join();
            }
        }
        for (const int writer : writers) {
            if (writer >= 0) {
                close(writer);
            }
        }
    }
    run.status = children[0]->Wait();
    // Wait remembers its status, so asking the first child again just returns it; -1 equals no
    // real exit status.
    for (auto& child : children) {
        if (child->Wait() != run.status) {
            run.status = -1;  // two writers that ended differently
        }
    }

    run.destination = ReadIfPresent(destination);
    if (fault.hardLinked) {
        run.otherName = ReadIfPresent(work + "/other");
    }
    run.names = folder.Names("work");
    const std::string old = fault.destinationExists ? kOldContent : "";
    switch (fault.outcome) {
        case Outcome::Old:
            run.expected = {old};
            break;
        case Outcome::New:
            if (fault.fault != Fault::SecondWriter) {
                run.expected = {tool.result(old, sourceA)};
            } else if (tool.appends) {
                // One after the other, in either order.
                run.expected = {tool.result(tool.result(old, sourceA), sourceB),
                                tool.result(tool.result(old, sourceB), sourceA)};
            } else {
                // The last replacement stands.
                run.expected = {tool.result(old, sourceA), tool.result(old, sourceB)};
            }
            break;
        case Outcome::Absent:
            break;
    }
    return run;
}

void ExpectOldOrWholeResult(const FaultCase& fault, const ToolUnderTest& tool, int signal) {
    const auto run = RunFaultCase(fault, tool, signal);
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
    if (fault.hardLinked && !tool.appends) {
        EXPECT_EQ(run.otherName, kOldContent) << "the other name keeps the old content";
    }
    // Built in the sorted order Names returns (dst, filler, other), since the two vectors are
    // compared element by element.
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
    auto left = run.names;
    if (tool.temporary == Temporary::Named && fault.fault == Fault::Kill) {
        // No handler runs on SIGKILL: the named temporary file may stay, alone.
        const auto stray = std::find_if(left.begin(), left.end(), [](const std::string& name) {
            return name.rfind(".result-", 0) == 0;
        });
        // Just one stray is taken out, so a second would still fail the comparison.
        if (stray != left.end()) {
            left.erase(stray);
        }
    }
    EXPECT_EQ(left, names) << "nothing left beside the destination";
}

}  // namespace velmora::testing
