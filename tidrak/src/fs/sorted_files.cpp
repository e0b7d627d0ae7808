#include "tidrak/fs/sorted_files.h"

#include <algorithm>
#include <utility>

#include "velmora/file_extension.h"

namespace tidrak {

namespace {

bool Before(std::string_view a, std::string_view b) {
    return velmora::LessIgnoringAsciiCase(a, b);
}

}  // namespace

SortedFileBatches::SortedFileBatches(const Folder& folder,
                                     std::function<bool(std::string_view name)> selected,
                                     std::size_t batchNames)
    : folder_(folder),
      selected_(std::move(selected)),
      batchNames_(std::max<std::size_t>(1, batchNames)) {}

// One reading of the folder: the smallest selected names after last_ (all of them on the first
// reading), at most batchNames_, in order; and how many selected files the folder holds. The
// candidates are kept as a heap whose top is the largest, once there are batchNames_ of them.
std::uint64_t SortedFileBatches::Pass(std::vector<std::string>& batch) const {
    batch.clear();
    std::uint64_t selectedFiles = 0;
    const bool after = counted_;
    const auto larger = [](const std::string& a, const std::string& b) { return Before(a, b); };
    folder_.VisitEntries([&](std::string_view name, EntryType type) {
        if (type != EntryType::File || !selected_(name)) {
            return;
        }
        selectedFiles++;
        if (after && !Before(last_, name)) {
            return;
        }
        if (batch.size() < batchNames_) {
            batch.emplace_back(name);
            if (batch.size() == batchNames_) {
                std::make_heap(batch.begin(), batch.end(), larger);
            }
        } else if (Before(name, batch.front())) {
            std::pop_heap(batch.begin(), batch.end(), larger);
            batch.back().assign(name);
            std::push_heap(batch.begin(), batch.end(), larger);
        }
    });
    SortIgnoringAsciiCase(batch);
    return selectedFiles;
}

std::uint64_t SortedFileBatches::Count() {
    count_ = Pass(first_);
    counted_ = true;
    handedOut_ = 0;
    if (!first_.empty()) {
        last_ = first_.back();
    }
    return count_;
}

bool SortedFileBatches::Next(std::vector<std::string>& batch) {
    if (!counted_) {
        Count();
    }
    if (!first_.empty()) {
        batch = std::move(first_);
        first_.clear();
    } else if (handedOut_ < count_) {
        Pass(batch);
    } else {
        batch.clear();
    }
    if (batch.size() > count_ - handedOut_) {
        batch.resize(count_ - handedOut_);
    }
    handedOut_ += batch.size();
    if (!batch.empty()) {
        last_ = batch.back();
    }
    return !batch.empty();
}

}  // namespace tidrak
