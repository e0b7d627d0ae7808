// A trash for the tests: refuses the paths it is told to, takes (removes) the others from the
// folder held open, as a real trash moves them, and remembers what it was asked and what it took.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tidrak/fs/folder.h"
#include "tidrak/fs/trash.h"

namespace tidrak::testing {

class FakeTrash : public Trash {
  public:
    explicit FakeTrash(std::set<std::string> refused = {}) : refused_(std::move(refused)) {}

    bool MoveToTrash(const TrashEntry& entry, std::string& reason) override {
        if (!CanTrash(entry, reason)) {
            return false;
        }
        taken.push_back(entry.path);
        if (unlinkat(entry.folder.descriptor(), entry.name.c_str(), 0) != 0) {
            unlinkat(entry.folder.descriptor(), entry.name.c_str(), AT_REMOVEDIR);
        }
        return true;
    }
    bool CanTrash(const TrashEntry& entry, std::string& reason) override {
        asked.push_back(entry.path);
        if (refused_.count(entry.path) != 0) {
            reason = "no trash here";
            return false;
        }
        return true;
    }

    std::vector<std::string> asked;
    std::vector<std::string> taken;

  private:
    std::set<std::string> refused_;
};

}  // namespace tidrak::testing
