// run's command line as its documentation and the shell completion describe it. run reads its
// arguments itself (RunCommandLine in launcher.h): "?" is its help, and it takes no options.
#pragma once

#include "velmora/command_line.h"

namespace run {

const velmora::cli::Declaration& CommandLineDeclaration();

}  // namespace run
