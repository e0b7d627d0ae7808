#include "destination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace comment {

namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// Root passes access(); the mode bits still say the file is meant to be read-only.
bool IsWritable(const std::string& path, const struct stat& status) {
    return (status.st_mode & kAnyWriteBit) != 0 && access(path.c_str(), W_OK) == 0;
}

std::string ResolvedPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path;
    }
    std::string result(resolved);
    std::free(resolved);
    return result;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new, empty file in the folder of target; -1 when the folder takes no new file.
int CreateTemporaryBeside(const std::string& target, std::string& temporaryPath) {
    std::string pattern = FolderOf(target) + "/." + NameOf(target) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
        temporaryPath.assign(name.data());
    }
    return fd;
}

}  // namespace

Destination::Destination(int fd, Kind kind, std::string target)
    : fd_(fd), kind_(kind), target_(std::move(target)) {}

Destination::Destination(Destination&& other) noexcept
    : fd_(other.fd_),
      kind_(other.kind_),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      appendedAt_(other.appendedAt_) {
    other.fd_ = -1;
}

Destination::~Destination() {
    if (fd_ >= 0) {
        Abandon();
    }
}

std::optional<Destination> Destination::Open(const std::string& path, bool append) {
    if (path.empty()) {
        return std::nullopt;
    }
    struct stat status {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (exists && (S_ISDIR(status.st_mode) || !IsWritable(path, status))) {
        return std::nullopt;
    }

    if (append) {
        const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            return std::nullopt;
        }
        Destination destination(fd, exists ? Kind::Appended : Kind::Created, ResolvedPath(path));
        if (exists && S_ISREG(status.st_mode)) {
            destination.appendedAt_ = static_cast<long long>(status.st_size);
        }
        return destination;
    }

    if (!exists) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            return std::nullopt;
        }
        return Destination(fd, Kind::Created, ResolvedPath(path));
    }

    if (S_ISREG(status.st_mode) && status.st_nlink == 1) {
        std::string target = ResolvedPath(path);
        // Opened for writing first (not emptied), so a file we could not write in place, on a
        // read-only mount say, is refused as it would be without the replacement.
        const int probe = open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (probe < 0) {
            return std::nullopt;
        }
        close(probe);
        std::string temporary;
        const int fd = CreateTemporaryBeside(target, temporary);
        if (fd >= 0) {
            fchmod(fd, status.st_mode & 07777);
            if (fchown(fd, status.st_uid, status.st_gid) != 0) {
                // Only root may give a file away; the user's own copy is what everyone else gets.
            }
            Destination destination(fd, Kind::Replacement, std::move(target));
            destination.temporary_ = std::move(temporary);
            return destination;
        }
        // The folder takes no new file: the destination is written in place.
    }

    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    return Destination(fd, Kind::InPlace, ResolvedPath(path));
}

bool Destination::Commit() {
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    if (kind_ == Kind::Replacement) {
        if (!closed || rename(temporary_.c_str(), target_.c_str()) != 0) {
            unlink(temporary_.c_str());
            return false;
        }
    } else if (!closed && kind_ == Kind::Created) {
        unlink(target_.c_str());
    }
    return closed;
}

void Destination::Abandon() {
    if (kind_ == Kind::Appended && appendedAt_ >= 0) {
        if (ftruncate(fd_, static_cast<off_t>(appendedAt_)) != 0) {
            // Nothing more can be done: the message of the failure is shown by the caller.
        }
    }
    close(fd_);
    fd_ = -1;
    if (kind_ == Kind::Replacement) {
        unlink(temporary_.c_str());
    } else if (kind_ == Kind::Created) {
        unlink(target_.c_str());
    }
}

}  // namespace comment
