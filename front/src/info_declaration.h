// info's command line as the documentation describes it, kept here until info declares its own
// beside its command line.
#pragma once

#include "velmora/command_line.h"

namespace info {

const velmora::cli::CommandLineSpec& CommandLineDeclaration();

}  // namespace info
