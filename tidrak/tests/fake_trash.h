// A trash for the tests: refuses the paths it is told to, takes (removes) the others, and
// remembers what it was asked and what it took.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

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
        std::remove(entry.path.c_str());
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
