/*
 * Keeps one fixed, ordered table of tools, in which each entry points at the declaration its tool
 * hands out by reference, so no declaration is copied.
 */
#include "front/tools.h"

#include "comment/declaration.h"
#include "ermino/declaration.h"
#include "info/declaration.h"
#include "murkel/declaration.h"
#include "ordix/declaration.h"
#include "run/command_line.h"
#include "tidrak/command_line.h"
#include "tintra/declaration.h"

namespace front {

const std::vector<Tool>& Tools() {
    // Filled on the first call; later calls return this same vector.
    static const std::vector<Tool> tools{
        {&tidrak::CommandLineDeclaration()},  {&murkel::CommandLineDeclaration()},
        {&comment::CommandLineDeclaration()}, {&tintra::CommandLineDeclaration()},
        {&ordix::CommandLineDeclaration()},   {&ermino::CommandLineDeclaration()},
        {&run::CommandLineDeclaration()},     {&info::CommandLineDeclaration()},
    };
    return tools;
}

}  // namespace front
