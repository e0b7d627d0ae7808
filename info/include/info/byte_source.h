// Random access to the bytes of an image, so the reader fetches only the headers and the
// resource data it needs instead of loading the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace info {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Fills the whole destination from offset. False when the range does not lie wholly inside
    // the source or the read fails; the destination is then unspecified.
    virtual bool ReadAt(std::uint64_t offset, std::span<std::byte> destination) const = 0;
};

// A regular file read with pread. Anything else (directory, FIFO, device) is refused, so a
// named pipe can neither block the viewer nor feed it endless data.
class FileByteSource final : public ByteSource {
  public:
    // Null when the path cannot be opened or is not a regular file.
    static std::unique_ptr<FileByteSource> Open(const std::string& path);
    // The same, saying why in whyNot when the result is null: the system's reason for a failed
    // open, or "not a regular file".
    static std::unique_ptr<FileByteSource> Open(const std::string& path, std::string& whyNot);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, std::span<std::byte> destination) const override;

  private:
    FileByteSource(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
    int descriptor_;
    std::uint64_t size_;
};

// Bytes already in memory (the fuzz target, tests). The bytes must outlive the source.
class MemoryByteSource final : public ByteSource {
  public:
    explicit MemoryByteSource(std::span<const std::byte> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, std::span<std::byte> destination) const override;

  private:
    std::span<const std::byte> bytes_;
};

}  // namespace info
