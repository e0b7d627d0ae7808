/*
 * Gives random access to bytes held in a regular file or in memory. A read is first tested against
 * the source's size, then either fills the whole destination or returns false. The file variant
 * takes its size when it is opened and owns the descriptor until it is destroyed.
 */
#include "info/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace info {

namespace {

// Subtracting instead of adding keeps a huge offset plus length from wrapping round. With size
// 100, offset 90 passes with length 10 and fails with 11; offset 100 passes with length 0.
bool RangeInside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

}  // namespace

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::string& path) {
    std::string whyNot;
    return Open(path, whyNot);
}

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::string& path, std::string& whyNot) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        whyNot = std::strerror(errno);
        return nullptr;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        // Taken before close, which may itself change errno.
        whyNot = std::strerror(errno);
        close(descriptor);
        return nullptr;
    }
    if (!S_ISREG(status.st_mode) || status.st_size < 0) {
        whyNot = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<FileByteSource>(
        new FileByteSource(descriptor, static_cast<std::uint64_t>(status.st_size)));
}

FileByteSource::~FileByteSource() {
    close(descriptor_);
}

bool FileByteSource::ReadAt(std::uint64_t offset, std::span<std::byte> destination) const {
    if (!RangeInside(offset, destination.size(), size_)) {
        return false;
    }
    std::size_t done = 0;
    while (done < destination.size()) {
        // pread takes its own offset, so reads share no file position. A short count moves done
        // forward and the loop asks for the rest.
        const auto got = pread(descriptor_, destination.data() + done, destination.size() - done,
                               static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;  // a read error, or the file shrank since it was opened
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool MemoryByteSource::ReadAt(std::uint64_t offset, std::span<std::byte> destination) const {
    if (!RangeInside(offset, destination.size(), bytes_.size())) {
        return false;
    }
    // memcpy must not be given a null pointer, even for zero bytes, and an empty span may hold
    // one.
    if (!destination.empty()) {
        std::memcpy(destination.data(), bytes_.data() + offset, destination.size());
    }
    return true;
}

}  // namespace info
