// The hint of a one-project run that found nothing to clean: whether `--projects` would find
// projects of other kinds in the same folder (a Cargo or CMake project given to the Visual C++
// rules), said on one line that names the command to type.
#pragma once

#include <optional>
#include <string>

#include "tidrak/project/clean_rules.h"

namespace tidrak {

// "tidrak: proj holds a cargo project, whose outputs --projects lists: velmora tidrak --projects
// proj", or for several "tidrak: src holds 3 projects of other kinds (cargo, node), which
// --projects lists: velmora tidrak --projects src"; nothing when the walk of `resolved` (the
// folder `given` names) finds none but of the run's own type in the folder itself, or cannot
// open it. The walk proves the outputs without sizing them.
std::optional<std::string> ProjectsHint(const std::string& given, const std::string& resolved,
                                        ProjectType runType);

}  // namespace tidrak
