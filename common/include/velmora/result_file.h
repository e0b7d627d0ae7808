// The one way the tools write a result file: the destination's name holds either what it held
// before or the complete new result, whatever happens on the way (a read or write error, a full
// disk, the file-size limit, a signal, a crash).
//
// Replacing: the result is written to a new file in the destination's folder, an unnamed one
// (O_TMPFILE) where the file system offers it, so that not even SIGKILL leaves anything behind,
// else a hidden named one that is removed on every failure and on every signal a handler may
// catch whose default action ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, the
// timers, SIGUSR1 and 2, SIGXCPU, the real-time signals and the faults such as SIGSEGV and
// SIGABRT); the handler uses async-signal-safe calls only and raises the signal again with the
// disposition that was there before, so that the exit status still tells it. Commit syncs the
// data, renames the file over the destination and syncs the folder (a failed sync of the
// folder fails the Commit, though the result is in place). Every step works relative to a
// descriptor of the destination's folder, so that a folder whose path is longer than PATH_MAX
// is written like any other. A destination with other hard links is replaced too; its other
// names keep the old content. A symbolic link stays a link and its target is replaced. The
// replacement takes over the old file's owner (where permitted) and permission bits.
//
// Where the folder takes no new file, or refuses the rename (a sticky folder owned by someone
// else, a bind-mounted file), but the destination itself may be written, the result is first
// written whole to an unnamed file in TMPDIR and copied in only at Commit, after the space for
// it has been reserved on the destination: a failed transform or a full disk leaves the
// destination untouched. Only a failure of the copy itself (an I/O error, SIGKILL, power loss)
// can leave it part old, part new; the caught signals wait until the copy is done, except a
// fault the copy itself raises.
//
// Appending writes at the end of the file, under an exclusive lock, so that two runs append one
// after the other; after any failure or caught signal the file is cut back to its former
// length. A wait for the lock of more than a second is announced (AnnounceLockWaits). A
// missing file is created as when replacing; one that another run created meanwhile gets the
// result added after that run's.
//
// Devices and FIFOs are written through, as the user asked. A folder, and a file whose mode has
// no write bit (root included) or that the user may not write, are refused.
//
// Opening a result file makes the process ignore SIGXFSZ, so that the file-size limit is a
// write error (EFBIG) that leaves the destination as it was instead of a kill.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

enum class ResultMode { Replace, Append };

class ResultFile {
  public:
    // Empty when the destination cannot be written; `systemError` then holds the reason.
    static std::optional<ResultFile> Open(const std::string& path, ResultMode mode,
                                          int& systemError);

    ResultFile(ResultFile&& other) noexcept;
    ResultFile& operator=(ResultFile&& other) noexcept;
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;
    // Abandons a result that was not committed.
    ~ResultFile();

    // Where the result's bytes go, in order.
    int fd() const;
    // Writes all the bytes; false on a failure, whose errno writeError() then holds.
    bool Write(const void* bytes, std::size_t size);
    // The errno of the Write that failed; 0 while every Write succeeded.
    int writeError() const;

    // Puts the complete result in place. False (with `systemError`) when that failed, or when
    // a Write failed before (its errno); the destination then holds what it held before,
    // except after a failed copy-in (see above).
    bool Commit(int& systemError);
    // Gives the result up: the destination holds what it held before.
    void Abandon();
    // The same after a write through fd() failed with `writeError`, so that a full folder of
    // temporary files is blamed for it (LastResultFailure).
    void Abandon(int writeError);

    struct State;

  private:
    explicit ResultFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// SIGXFSZ ignored: a write beyond the file-size limit fails with EFBIG.
void IgnoreFileSizeSignal();

// From now on a wait of more than a second for a destination's lock (another program reads or
// writes it under flock) writes "PROGRAM: waiting for another program to release NAME" once
// on standard error, NAME as given to Open. For command lines; a dialog stays silent.
void AnnounceLockWaits(std::string program);

// What a failed Open or Commit, or a result abandoned after a failed write, of this thread was
// about, beyond its errno: usually the destination, but it may be the folder of temporary files
// (TMPDIR: missing, not a folder, not writable or full) or the sync of the destination's folder
// after the result was put in place. Kept per thread, like errno, until the next Open or Commit.
struct ResultFailure {
    enum class About { Destination, TemporaryFolder, FolderSync };
    About about = About::Destination;
    std::string folder;  // the temporary files' folder, or the destination's
};
const ResultFailure& LastResultFailure();

// The line a command line writes for the last failure, without a line end:
// "PROGRAM: DESTINATION: reason", "PROGRAM: cannot create a temporary file in 'FOLDER': reason"
// or "PROGRAM: cannot sync the folder 'FOLDER': reason; the result is in place but may not
// survive a crash".
std::string ResultFailureLine(std::string_view program, std::string_view destination,
                              int systemError);

}  // namespace velmora
