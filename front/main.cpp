// velmora: starts a tool of the collection from the folder of programs that is installed beside
// this one (VELMORA_PROGRAMS_FROM_FRONT, relative to this program's own folder), or, where its
// own folder cannot be told, from the folder they were installed into
// (VELMORA_INSTALLED_PROGRAMS).
#include <iostream>
#include <string>
#include <vector>

#include "front/front_command.h"
#include "front/tools.h"
#include "velmora/tool_program.h"

namespace {

class ExecStarter final : public front::ProgramStarter {
  public:
    int Start(const std::string& path, const std::vector<std::string>& arguments) override {
        return velmora::ExecProgram(path, arguments);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    ExecStarter starter;
    const std::string programFolder = front::ProgramFolderFor(
        velmora::OwnPath(), VELMORA_PROGRAMS_FROM_FRONT, VELMORA_INSTALLED_PROGRAMS);
    return front::RunFrontCommand(arguments, front::Tools(), programFolder, std::cout, std::cerr,
                                  starter);
}
