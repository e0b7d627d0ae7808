// comment: with arguments, the command line.
#include <iostream>
#include <string>
#include <vector>

#include "comment/command_line.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return static_cast<int>(comment::RunCommandLine(arguments, std::cout, std::cerr));
}
