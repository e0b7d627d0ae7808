// Asks GitTracking about every folder named on standard input, one path a line, and prints how
// many answers of each kind it gave: what `bench/tidrak-git/run` times against git itself.
#include <iostream>
#include <string>

#include "tidrak/tree/git_tracking.h"

int main() {
    tidrak::GitTracking git;
    long counts[4] = {};
    for (std::string folder; std::getline(std::cin, folder);) {
        ++counts[static_cast<int>(git.TracksAnythingIn(folder).state)];
    }
    std::cout << "not in a work tree " << counts[0] << ", untracked " << counts[1] << ", tracked "
              << counts[2] << ", cannot tell " << counts[3] << "\n";
    return counts[3] == 0 ? 0 : 1;
}
