// Where the directory picker opens. The picker and the cleaning run share this one piece of
// state instead of the process's current directory, which the program never changes: the first
// opening in a run of the program lists the home directory, every later one starts where the
// last successful listing left off, whether the picker made it (also when that opening ended
// with Cancel) or a cleaning run did.
#pragma once

#include <string>
#include <utility>

namespace tidrak {

class BrowseLocation {
  public:
    explicit BrowseLocation(std::string homeDirectory) : home_(std::move(homeDirectory)) {}

    // The directory the picker lists as it opens now; counts as an opening.
    std::string StartOfNextOpening() {
        const bool first = !opened_;
        opened_ = true;
        return first || last_.empty() ? home_ : last_;
    }

    // A directory that was just listed successfully.
    void Remember(std::string directory) { last_ = std::move(directory); }

    const std::string& home() const { return home_; }

  private:
    std::string home_;
    std::string last_;
    bool opened_ = false;
};

}  // namespace tidrak
