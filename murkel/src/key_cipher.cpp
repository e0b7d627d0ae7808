#include "murkel/key_cipher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>

#include "velmora/page_aligned_buffer.h"

namespace murkel {

namespace {

// Large enough that system calls cost nothing next to the copying; fixed, so memory use does
// not depend on the file.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// Symbolic links followed before a destination is given up as a loop, as the kernel does.
constexpr int kMaximumLinkDepth = 40;

class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Close();
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }

    int get() const { return descriptor_; }
    bool IsOpen() const { return descriptor_ >= 0; }

    // Closes and reports the error of the close itself (some file systems report a failed
    // write only here).
    bool Close() {
        if (descriptor_ < 0) {
            return true;
        }
        const int result = ::close(std::exchange(descriptor_, -1));
        return result == 0;
    }

  private:
    int descriptor_ = -1;
};

std::int64_t Fail(TransformFailure* failure, int systemError, std::int64_t result) {
    if (failure != nullptr) {
        failure->systemError = systemError;
    }
    return result;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path a write to a missing `path` lands on: symbolic links followed to their final target,
// as writing through a dangling link creates its target. Replacing the link itself by a rename
// would turn it into a plain file.
bool FollowLinks(const std::string& path, std::string& target, int& systemError) {
    target = path;
    for (int depth = 0; depth <= kMaximumLinkDepth; ++depth) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return true;  // the final target, existing or not
        }
        std::string link(static_cast<std::size_t>(status.st_size) + 1, '\0');
        for (;;) {
            const auto length = ::readlink(target.c_str(), link.data(), link.size());
            if (length < 0) {
                systemError = errno;
                return false;
            }
            if (static_cast<std::size_t>(length) < link.size()) {
                link.resize(static_cast<std::size_t>(length));
                break;
            }
            link.resize(link.size() * 2);  // the link changed since lstat
        }
        target = !link.empty() && link[0] == '/' ? link : FolderOf(target) + "/" + link;
    }
    systemError = ELOOP;
    return false;
}

bool IsReadOnly(const std::string& path, const struct stat& status) {
    constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
    return (status.st_mode & kAnyWriteBit) == 0 ||
           ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

// Creates a new, empty, hidden file in the folder with a name no other file has.
FileDescriptor CreateTemporaryFile(const std::string& folder, mode_t mode, std::string& path,
                                   int& systemError) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".murkel-";
        for (auto bits = random(); name.size() < 8 + 12; bits >>= 4) {
            name += kDigits[bits & 0xF];
        }
        path = folder + "/" + name;
        const int descriptor =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (descriptor >= 0) {
            return FileDescriptor(descriptor);
        }
        if (errno != EEXIST) {
            break;
        }
    }
    systemError = errno;
    path.clear();
    return FileDescriptor();
}

// Where the transformed bytes go until the transform has succeeded.
class Output {
  public:
    // Written to a temporary file renamed over `target` at the end.
    static Output Replacing(FileDescriptor file, std::string temporaryPath, std::string target) {
        Output output;
        output.file_ = std::move(file);
        output.temporaryPath_ = std::move(temporaryPath);
        output.target_ = std::move(target);
        return output;
    }

    // Written straight into the destination: `emptyOnFailure` for a regular file, so that no
    // half-written copy remains.
    static Output WritingThrough(FileDescriptor file, bool emptyOnFailure) {
        Output output;
        output.file_ = std::move(file);
        output.emptyOnFailure_ = emptyOnFailure;
        return output;
    }

    Output() = default;
    Output(Output&& other) noexcept
        : file_(std::move(other.file_)),
          temporaryPath_(std::exchange(other.temporaryPath_, {})),
          target_(std::exchange(other.target_, {})),
          emptyOnFailure_(other.emptyOnFailure_),
          committed_(other.committed_) {}
    Output& operator=(Output&&) = delete;
    ~Output() { Abandon(); }

    bool IsOpen() const { return file_.IsOpen(); }
    int get() const { return file_.get(); }

    // Makes the written bytes the destination's content; false (errno set) when that failed,
    // and then the temporary file is gone again.
    bool Commit() {
        if (!file_.Close()) {
            const int error = errno;
            Abandon();
            errno = error;
            return false;
        }
        if (!temporaryPath_.empty()) {
            if (::rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
                const int error = errno;
                Abandon();
                errno = error;
                return false;
            }
            temporaryPath_.clear();
        }
        committed_ = true;
        return true;
    }

    // Removes every trace of an unfinished transform.
    void Abandon() {
        if (committed_) {
            return;
        }
        const int error = errno;
        if (file_.IsOpen() && emptyOnFailure_) {
            [[maybe_unused]] const int ignored = ::ftruncate(file_.get(), 0);
        }
        file_.Close();
        if (!temporaryPath_.empty()) {
            ::unlink(temporaryPath_.c_str());
            temporaryPath_.clear();
        }
        errno = error;
    }

  private:
    FileDescriptor file_;
    std::string temporaryPath_;
    std::string target_;
    bool emptyOnFailure_ = false;
    bool committed_ = false;
};

// The replacement file for an existing regular destination takes over its owner and mode, as
// the destination would have kept them had it been rewritten in place.
void TakeOverOwnerAndMode(int descriptor, const struct stat& existing) {
    [[maybe_unused]] const int owner = ::fchown(descriptor, existing.st_uid, existing.st_gid);
    [[maybe_unused]] const int mode = ::fchmod(descriptor, existing.st_mode & 0777);
}

Output OpenDestination(const std::string& destination, const struct stat& source,
                       int& systemError) {
    if (destination.empty()) {
        systemError = ENOENT;
        return Output();
    }
    // The kernel follows the links here, also the ones of /proc/self/fd that name no path.
    struct stat existing {};
    if (::stat(destination.c_str(), &existing) != 0) {
        if (errno != ENOENT) {
            systemError = errno;
            return Output();
        }
        std::string target;
        if (!FollowLinks(destination, target, systemError)) {
            return Output();
        }
        // A new file: created with the usual permissions (the umask applies).
        std::string temporaryPath;
        auto file = CreateTemporaryFile(FolderOf(target), 0666, temporaryPath, systemError);
        if (!file.IsOpen()) {
            return Output();
        }
        return Output::Replacing(std::move(file), std::move(temporaryPath), std::move(target));
    }

    if (S_ISDIR(existing.st_mode)) {
        systemError = EISDIR;
        return Output();
    }
    if (!S_ISREG(existing.st_mode)) {
        // A device or FIFO is what the user asked to write to; a rename would replace it.
        FileDescriptor file(::open(destination.c_str(), O_WRONLY | O_CLOEXEC));
        if (!file.IsOpen()) {
            systemError = errno;
            return Output();
        }
        return Output::WritingThrough(std::move(file), false);
    }
    // The file itself is replaced, not a link on the way to it.
    char* resolved = ::realpath(destination.c_str(), nullptr);
    if (resolved == nullptr) {
        systemError = errno;
        return Output();
    }
    std::string target = resolved;
    std::free(resolved);
    if (IsReadOnly(target, existing)) {
        systemError = EACCES;
        return Output();
    }

    std::string temporaryPath;
    auto file = CreateTemporaryFile(FolderOf(target), 0600, temporaryPath, systemError);
    if (file.IsOpen()) {
        TakeOverOwnerAndMode(file.get(), existing);
        return Output::Replacing(std::move(file), std::move(temporaryPath), std::move(target));
    }
    // A writable file in a folder that takes no new files is still written, in place; never
    // when it is the source itself, which the truncation would destroy.
    const bool folderRefusesFiles = systemError == EACCES || systemError == EPERM;
    const bool isTheSource = existing.st_dev == source.st_dev && existing.st_ino == source.st_ino;
    if (!folderRefusesFiles || isTheSource) {
        return Output();
    }
    FileDescriptor inPlace(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!inPlace.IsOpen()) {
        systemError = errno;
        return Output();
    }
    return Output::WritingThrough(std::move(inPlace), true);
}

ssize_t ReadSome(int descriptor, unsigned char* buffer, std::size_t size) {
    for (;;) {
        const auto count = ::read(descriptor, buffer, size);
        if (count >= 0 || errno != EINTR) {
            return count;
        }
    }
}

bool WriteAll(int descriptor, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const auto count = ::write(descriptor, bytes, size);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (count == 0) {
            errno = EIO;
            return false;
        }
        bytes += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

void PrepareProgress(velmora::ProgressBar& progress) {
    progress.SetRange(0, 100);
    progress.SetStep(10);
    progress.SetPos(0);
}

}  // namespace

std::uint8_t KeyByte(std::string_view key) {
    std::uint8_t keyByte = 0;
    for (const char character : key) {
        keyByte ^= static_cast<std::uint8_t>(character);
    }
    return keyByte;
}

void XorBlock(unsigned char* bytes, std::size_t count, std::uint8_t keyByte) {
    // Whole chunks of a fixed length, which the compiler turns into vector instructions.
    constexpr std::size_t kChunk = 64;
    std::size_t i = 0;
    for (; i + kChunk <= count; i += kChunk) {
        for (std::size_t j = 0; j < kChunk; ++j) {
            bytes[i + j] ^= keyByte;
        }
    }
    for (; i < count; ++i) {
        bytes[i] ^= keyByte;
    }
}

std::int64_t ProgressStepsAfter(std::int64_t size, std::int64_t processed) {
    const std::int64_t bytesPerStep = std::max<std::int64_t>(size / 10, 1);
    return std::clamp<std::int64_t>(processed, 0, std::max<std::int64_t>(size, 0)) / bytesPerStep;
}

std::int64_t TransformFile(const std::string& source, const std::string& destination,
                           std::string_view key, velmora::ProgressBar& progress,
                           TransformFailure* failure) {
    FileDescriptor input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!input.IsOpen()) {
        return Fail(failure, errno, kSourceNotOpened);
    }
    struct stat sourceStatus {};
    if (::fstat(input.get(), &sourceStatus) != 0) {
        return Fail(failure, errno, kSourceNotOpened);
    }
    if (S_ISDIR(sourceStatus.st_mode)) {
        return Fail(failure, EISDIR, kSourceNotOpened);
    }

    int systemError = 0;
    Output output = OpenDestination(destination, sourceStatus, systemError);
    if (!output.IsOpen()) {
        return Fail(failure, systemError, kDestinationNotOpened);
    }

    PrepareProgress(progress);
    // A pipe or device has no size to measure: its bytes are copied to the end all the same,
    // without steps on the bar.
    const std::int64_t size = S_ISREG(sourceStatus.st_mode) ? sourceStatus.st_size : 0;
    const std::uint8_t keyByte = KeyByte(key);
    velmora::PageAlignedBuffer buffer(kBlockSize);
    std::int64_t processed = 0;
    for (;;) {
        const auto count = ReadSome(input.get(), buffer.data(), kBlockSize);
        if (count < 0) {
            const int error = errno;
            output.Abandon();
            return Fail(failure, error, kReadFailed);
        }
        if (count == 0) {
            break;
        }
        XorBlock(buffer.data(), static_cast<std::size_t>(count), keyByte);
        if (!WriteAll(output.get(), buffer.data(), static_cast<std::size_t>(count))) {
            const int error = errno;
            output.Abandon();
            return Fail(failure, error, kWriteFailed);
        }
        const auto stepsBefore = ProgressStepsAfter(size, processed);
        processed += count;
        for (auto step = stepsBefore; step < ProgressStepsAfter(size, processed); ++step) {
            progress.StepIt();
        }
    }
    input.Close();
    if (!output.Commit()) {
        return Fail(failure, errno, kWriteFailed);
    }
    return processed;
}

}  // namespace murkel
