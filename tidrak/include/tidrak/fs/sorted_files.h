// The regular files of a folder that a selector takes, in listing order (ascending ignoring
// ASCII case), a bounded batch at a time, so that a folder of a million files is never held
// whole: each batch reads the folder again from its start and keeps the smallest names after
// the last batch's. A folder whose selected files fit in one batch is read once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tidrak/fs/folder.h"

namespace tidrak {

class SortedFileBatches {
  public:
    // Names a batch holds at most; a test asks for fewer.
    static constexpr std::size_t kBatchNames = 32768;

    SortedFileBatches(const Folder& folder, std::function<bool(std::string_view name)> selected,
                      std::size_t batchNames = kBatchNames);

    // The count pass: the selected files there are now; it reads the first batch too. The
    // batches after it hand out at most that many names in all, so that files made while a
    // run works never push the run past its count. A file deleted by someone else meanwhile is
    // missing from its batch.
    std::uint64_t Count();
    // The next batch in order; false when none is left.
    bool Next(std::vector<std::string>& batch);

  private:
    std::uint64_t Pass(std::vector<std::string>& batch) const;

    const Folder& folder_;
    std::function<bool(std::string_view)> selected_;
    std::size_t batchNames_;
    std::uint64_t count_ = 0;
    std::uint64_t handedOut_ = 0;
    std::vector<std::string> first_;  // the count pass's batch, until it is asked for
    bool counted_ = false;
    std::string last_;  // the last name handed out; the next batch starts after it
};

}  // namespace tidrak
