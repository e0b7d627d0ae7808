// velmora: starts a tool of the collection from the folder of programs that is installed beside
// this one (VELMORA_PROGRAMS_FROM_FRONT, relative to this program's own folder), or, where its
// own folder cannot be told, from the folder they were installed into
// (VELMORA_INSTALLED_PROGRAMS).
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "front/front_command.h"
#include "front/tools.h"

namespace {

class ExecStarter final : public front::ProgramStarter {
  public:
    int Start(const std::string& path, const std::vector<std::string>& arguments) override {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        std::cout.flush();
        execv(path.c_str(), argv.data());
        return errno;
    }
};

// This program's own path with every link resolved, so that a link to it on the PATH still
// finds the folder beside the real one; nothing when the system cannot tell (argv[0] may be
// anything, a bare name relative to wherever the user stands included).
std::optional<std::string> OwnPath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return path.string();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    ExecStarter starter;
    const std::string programFolder =
        front::ProgramFolderFor(OwnPath(), VELMORA_PROGRAMS_FROM_FRONT, VELMORA_INSTALLED_PROGRAMS);
    return front::RunFrontCommand(arguments, front::Tools(), programFolder, std::cout, std::cerr,
                                  starter);
}
