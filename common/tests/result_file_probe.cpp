// Writes one short result through the result writer, for the tests that need a separate
// process with the result shim preloaded:
//   result_file_probe replace|append PATH
// Exit 0 when it was committed; else 1, with the writer's failure line on standard error.
#include <cstring>
#include <iostream>
#include <string>

#include "velmora/result_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: result_file_probe replace|append PATH\n";
        return 2;
    }
    const auto mode = std::strcmp(argv[1], "append") == 0 ? velmora::ResultMode::Append
                                                          : velmora::ResultMode::Replace;
    const std::string path = argv[2];
    int error = 0;
    auto result = velmora::ResultFile::Open(path, mode, error);
    const std::string bytes = "probe result\n";
    if (result && result->Write(bytes.data(), bytes.size()) && result->Commit(error)) {
        return 0;
    }
    std::cerr << velmora::ResultFailureLine("result_file_probe", path, error) << "\n";
    return 1;
}
