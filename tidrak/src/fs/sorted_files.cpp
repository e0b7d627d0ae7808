#include "tidrak/fs/sorted_files.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

#include "velmora/file_extension.h"

namespace tidrak {

std::string_view FileNames::operator[](std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(bytes_).substr(begin, ends_[index] - begin);
}

void FileNames::push_back(std::string_view name) {
    bytes_.append(name);
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
}

void FileNames::clear() {
    bytes_.clear();
    ends_.clear();
}

namespace {

bool Before(std::string_view a, std::string_view b) {
    return velmora::LessIgnoringAsciiCase(a, b);
}

// The candidates in order, cut to the smallest that fit in `budget` (one at least); the first
// name cut off, if any, becomes the ceiling: no name from it on can be among the smallest.
void KeepSmallest(FileNames& candidates, std::size_t budget, std::optional<std::string>& ceiling) {
    std::vector<std::uint32_t> order(candidates.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return Before(candidates[a], candidates[b]);
    });
    FileNames kept;
    for (const std::uint32_t index : order) {
        const std::string_view name = candidates[index];
        if (!kept.empty() && kept.footprint() + name.size() + sizeof(std::uint32_t) > budget) {
            ceiling = std::string(name);
            break;
        }
        kept.push_back(name);
    }
    candidates = std::move(kept);
}

}  // namespace

SortedFileBatches::SortedFileBatches(const Folder& folder,
                                     std::function<bool(std::string_view name)> selected,
                                     std::size_t batchBytes)
    : folder_(folder), selected_(std::move(selected)), batchBytes_(batchBytes) {}

// One reading of the folder: the smallest selected names after last_ (all of them, on the
// first reading) that fit in the batch's budget, in order; and how many selected files the
// folder holds. Candidates gather up to twice the budget, then the larger part is let go.
std::uint64_t SortedFileBatches::Pass(FileNames& batch) const {
    batch.clear();
    std::uint64_t selectedFiles = 0;
    std::optional<std::string> ceiling;
    folder_.VisitEntries([&](std::string_view name, EntryType type) {
        if (type != EntryType::File || !selected_(name)) {
            return;
        }
        selectedFiles++;
        if ((counted_ && !Before(last_, name)) || (ceiling && !Before(name, *ceiling))) {
            return;
        }
        batch.push_back(name);
        if (batch.footprint() >= 2 * batchBytes_) {
            KeepSmallest(batch, batchBytes_, ceiling);
        }
    });
    KeepSmallest(batch, batchBytes_, ceiling);
    return selectedFiles;
}

std::uint64_t SortedFileBatches::Count() {
    count_ = Pass(first_);
    counted_ = true;
    handedOut_ = 0;
    if (!first_.empty()) {
        last_ = first_[first_.size() - 1];
    }
    return count_;
}

bool SortedFileBatches::Next(FileNames& batch) {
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
    // Never more than the count: a shorter copy of the batch when files came meanwhile.
    if (batch.size() > count_ - handedOut_) {
        FileNames cut;
        for (std::size_t index = 0; index < count_ - handedOut_; ++index) {
            cut.push_back(batch[index]);
        }
        batch = std::move(cut);
    }
    handedOut_ += batch.size();
    if (!batch.empty()) {
        last_ = batch[batch.size() - 1];
    }
    return !batch.empty();
}

}  // namespace tidrak
