// run's command line as its documentation and the shell completion describe it. run reads its
// arguments itself (RunCommandLine in launcher.h): "?" is its help; -h/--help and -V/--version
// alone are answered as every tool of the collection answers them.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/command_line.h"

namespace run {

const velmora::cli::Declaration& CommandLineDeclaration();

// Whether the argument is the --explain option ("--explain" or "-n").
bool IsExplainOption(std::string_view argument);

}  // namespace run
