#include "murkel/key_cipher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "velmora/page_aligned_buffer.h"
#include "velmora/result_file.h"

namespace murkel {

namespace {

// Large enough that system calls cost nothing next to the copying, small enough that the read,
// the exclusive-or and the write all find the bytes in the processor's second-level cache
// (1 MiB pieces took 10% longer than these here). Fixed, so memory does not grow with the file.
//
// The transform runs on the calling thread alone. A helper that wrote each piece while the
// next was read paid nothing here: every byte then passes from one core's cache to the
// other's, which cost 14 to 30% more processor time than dd on tmpfs and made the run slower
// on ext4.
constexpr std::size_t kPiece = std::size_t{1} << 18;

// Owns one descriptor, with -1 for none. Moving hands over the ownership and leaves -1 behind, so
// the descriptor is closed once.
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
        // The member is cleared before the close, so a second Close or the destructor cannot hit a
        // number the system has meanwhile given to another file.
        const int result = ::close(std::exchange(descriptor_, -1));
        return result == 0;
    }

  private:
    int descriptor_ = -1;
};

// Fills in failure if the caller wants it and hands result back, so that an error path is a single
// return statement.
std::int64_t Fail(velmora::SystemError* failure, int systemError, const std::string& subject,
                  std::int64_t result) {
    if (failure != nullptr) {
        *failure = {systemError, subject};
    }
    return result;
}

ssize_t ReadSome(int descriptor, unsigned char* buffer, std::size_t size) {
    for (;;) {
        const auto count = ::read(descriptor, buffer, size);
        // A read interrupted by a signal before any data arrived is repeated; other errors reach
        // the caller with errno intact.
        if (count >= 0 || errno != EINTR) {
            return count;
        }
    }
}

void PrepareProgress(velmora::ProgressBar& progress) {
    progress.SetRange(0, 100);
    progress.SetStep(10);
    progress.SetPos(0);
}

}  // namespace

// Folds the key into one byte by exclusive-or. "ab" gives 0x61 ^ 0x62 = 0x03, and so does "ba". An
// empty key gives 0, which leaves the data unchanged.
std::uint8_t KeyByte(std::string_view key) {
    std::uint8_t keyByte = 0;
    for (const char character : key) {
        keyByte ^= static_cast<std::uint8_t>(character);
    }
    return keyByte;
}

// Works in place and is its own inverse: a second pass with the same key byte restores the data.
void XorBlock(unsigned char* bytes, std::size_t count, std::uint8_t keyByte) {
    // Whole chunks of a fixed length, which the compiler turns into vector instructions.
    constexpr std::size_t kChunk = 64;
    std::size_t i = 0;
    for (; i + kChunk <= count; i += kChunk) {
        for (std::size_t j = 0; j < kChunk; ++j) {
            bytes[i + j] ^= keyByte;
        }
    }
    // The remainder below one chunk: of 150 bytes, 128 go through the loop above and 22 through
    // this one.
    for (; i < count; ++i) {
        bytes[i] ^= keyByte;
    }
}

// The steps due once processed bytes are done. Size 1000 makes a step 100 bytes, so 250 bytes give
// 2. The lower bound of 1 avoids a division by zero; a size of 5 then gives five steps in all.
// Bytes beyond the size add none.
std::int64_t ProgressStepsAfter(std::int64_t size, std::int64_t processed) {
    const std::int64_t bytesPerStep = std::max<std::int64_t>(size / 10, 1);
    return std::clamp<std::int64_t>(processed, 0, std::max<std::int64_t>(size, 0)) / bytesPerStep;
}

std::int64_t TransformFile(const std::string& source, const std::string& destination,
                           std::string_view key, velmora::ProgressBar& progress,
                           velmora::SystemError* failure) {
    FileDescriptor input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!input.IsOpen()) {
        return Fail(failure, errno, source, kSourceNotOpened);
    }
    struct stat sourceStatus {};
    if (::fstat(input.get(), &sourceStatus) != 0) {
        return Fail(failure, errno, source, kSourceNotOpened);
    }
    if (S_ISDIR(sourceStatus.st_mode)) {
        return Fail(failure, EISDIR, source, kSourceNotOpened);
    }

    int systemError = 0;
    auto output = velmora::ResultFile::Open(destination, velmora::ResultMode::Replace, systemError);
    if (!output) {
        return Fail(failure, systemError, destination, kDestinationNotOpened);
    }

    PrepareProgress(progress);
    // A pipe or device has no size to measure: its bytes are copied to the end all the same,
    // without steps on the bar.
    const std::int64_t size = S_ISREG(sourceStatus.st_mode) ? sourceStatus.st_size : 0;
    const std::uint8_t keyByte = KeyByte(key);
    velmora::PageAlignedBuffer buffer(kPiece);
    std::int64_t processed = 0;
    for (;;) {
        const auto count = ReadSome(input.get(), buffer.data(), buffer.size());
        if (count < 0) {
            const int error = errno;
            output->Abandon();
            return Fail(failure, error, source, kReadFailed);
        }
        if (count == 0) {
            break;
        }
        XorBlock(buffer.data(), static_cast<std::size_t>(count), keyByte);
        if (!output->Write(buffer.data(), static_cast<std::size_t>(count))) {
            const int error = output->writeError();
            output->Abandon();
            return Fail(failure, error, destination, kWriteFailed);
        }
        const auto stepsBefore = ProgressStepsAfter(size, processed);
        processed += count;
        for (auto step = stepsBefore; step < ProgressStepsAfter(size, processed); ++step) {
            progress.StepIt();
        }
    }
    input.Close();
    if (!output->Commit(systemError)) {
        return Fail(failure, systemError, destination, kWriteFailed);
    }
    return processed;
}

}  // namespace murkel
