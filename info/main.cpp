// info: prints the version information of the file named on the command line.
#include <iostream>
#include <string>
#include <vector>

#include "info/command_line.h"
#include "velmora/command_line.h"

int main(int argc, char** argv) {
    velmora::cli::NoteArgumentZero(argv[0]);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return info::RunCommandLine(arguments, std::cout, std::cerr);
}
