/*
 * Gathers the declarations of the tools into one table, built on the first call. The entries hold
 * addresses, not copies, so each declaration function must return an object that lives as long as
 * the table.
 */
#include "front/tools.h"

#include "comment/command_line.h"
#include "ermino/command_line.h"
#include "info/command_line.h"
#include "murkel/command_line.h"
#include "ordix/command_line.h"
#include "run/command_line.h"
#include "tidrak/command_line.h"
#include "tintra/command_line.h"

namespace front {

const std::vector<Tool>& Tools() {
    static const std::vector<Tool> tools{
        {&tidrak::CommandLineDeclaration()},  {&murkel::CommandLineDeclaration()},
        {&comment::CommandLineDeclaration()}, {&tintra::CommandLineDeclaration()},
        {&ordix::CommandLineDeclaration()},   {&ermino::CommandLineDeclaration()},
        {&run::CommandLineDeclaration()},     {&info::CommandLineDeclaration()},
    };
    return tools;
}

}  // namespace front
