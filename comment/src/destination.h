// Opening the destination of a scan so that a failed scan leaves it as it was.
//
// Replacing an existing regular file writes a new file beside it (same folder, same mode) and
// renames it into place only when the scan succeeded. A destination that is not a regular file
// (a device, a pipe) or that has other hard links is written in place, so it stays the same
// file; a symbolic link stays a link and its target is replaced. Appending writes at the end
// and, on a failure, cuts the file back to its former length. A destination made by the scan
// is removed again when the scan fails.
#pragma once

#include <optional>
#include <string>

namespace comment {

class Destination {
  public:
    // Empty when the destination cannot be written: an empty path, a missing folder, a folder,
    // a file without any write bit in its mode (whoever runs the scan) or one the user may not
    // write.
    static std::optional<Destination> Open(const std::string& path, bool append);

    Destination(Destination&& other) noexcept;
    Destination& operator=(Destination&&) = delete;
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;
    ~Destination();

    int fd() const { return fd_; }

    // Closes the file and puts the result in place. False when that failed; the destination is
    // then left as it was.
    bool Commit();
    // Closes the file and leaves the destination as it was before the scan.
    void Abandon();

  private:
    enum class Kind {
        Created,      // did not exist: removed on a failure
        Replacement,  // a new file beside the destination, renamed over it on success
        InPlace,      // written directly, emptied first
        Appended,     // written at the end; cut back on a failure
    };

    Destination(int fd, Kind kind, std::string target);

    int fd_;
    Kind kind_;
    std::string target_;         // the file the result ends up in, links resolved
    std::string temporary_;      // Replacement only
    long long appendedAt_ = -1;  // Appended to a regular file: its former length
};

}  // namespace comment
