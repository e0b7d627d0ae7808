// The regular files of a folder that a selector takes, in listing order (ascending ignoring
// ASCII case), a bounded batch at a time, so that a folder of a million files is never held
// whole: each batch reads the folder again from its start and keeps the smallest names after
// the last batch's. A folder whose selected names fit in one batch is read once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tidrak/fs/folder.h"

namespace tidrak {

// Names held in one block of bytes: a name costs its bytes and four more, not a string object.
class FileNames {
  public:
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t index) const;
    void push_back(std::string_view name);
    void clear();
    // The bytes the names take here.
    std::size_t footprint() const { return bytes_.size() + ends_.size() * sizeof(std::uint32_t); }

  private:
    std::string bytes_;
    std::vector<std::uint32_t> ends_;  // where each name ends in bytes_
};

class SortedFileBatches {
  public:
    // What a batch's names may take at most (FileNames::footprint); a test asks for less.
    static constexpr std::size_t kBatchBytes = std::size_t{2} << 20;

    SortedFileBatches(const Folder& folder, std::function<bool(std::string_view name)> selected,
                      std::size_t batchBytes = kBatchBytes);

    // The count pass: the selected files there are now; it reads the first batch too. The
    // batches after it hand out at most that many names in all, so that files made while a
    // run works never push the run past its count. A file deleted by someone else meanwhile is
    // missing from its batch.
    std::uint64_t Count();
    // The next batch in order; false when none is left.
    bool Next(FileNames& batch);

  private:
    std::uint64_t Pass(FileNames& batch) const;

    const Folder& folder_;
    std::function<bool(std::string_view)> selected_;
    std::size_t batchBytes_;
    std::uint64_t count_ = 0;
    std::uint64_t handedOut_ = 0;
    FileNames first_;  // the count pass's batch, until it is asked for
    bool counted_ = false;
    std::string last_;  // the last name handed out; the next batch starts after it
};

}  // namespace tidrak
