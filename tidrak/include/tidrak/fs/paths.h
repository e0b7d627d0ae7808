// How the dialog and both command lines name the folder a run starts from.
#pragma once

#include <string>

namespace tidrak {

// The project directory a run works on: an empty text stays empty (it names no directory), an
// absolute path stays as typed, a relative one is taken against the given current directory.
// Resolving once at the start means listing and deleting always agree on the base.
std::string ResolveProjectDirectory(const std::string& typed, const std::string& currentDirectory);

// The process's current directory, held whole whatever its length; empty if it cannot be read.
std::string CurrentDirectory();

}  // namespace tidrak
