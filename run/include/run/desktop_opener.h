// The open operation on a Linux desktop. A program (a file the user may execute whose content is
// an ELF image or a "#!" script) is started directly, by its absolute path and without
// arguments; any other file is handed, as its absolute path, to the default application that
// the desktop's MIME associations name for its content type (through GIO). Both are started in
// the working directory and not waited for. No shell is involved at any point, so no character
// of a name can run anything else.
#pragma once

#include <optional>
#include <string>

#include "run/launcher.h"

namespace run {

class DesktopOpener final : public Opener {
  public:
    OpenResult Open(const std::string& path, const std::string& workingDirectory) override;
};

// Whether the file counts as a program: a regular file the user may execute that begins with
// an ELF header or "#!". A file the user may execute but not read is left to the system to
// judge, since an executable image needs no read permission to run.
bool IsProgram(const std::string& path);

// The checks opening makes before it starts anything, in its order: the file must exist, its
// folder must be one the user may enter, and a file that is not a program must be readable.
struct OpeningCheck {
    enum class Step { None, FindFile, EnterFolder, ReadDocument };
    Step failedStep = Step::None;  // None: every check passed
    int error = 0;                 // the errno value of the failed step
    bool isProgram = false;        // when every check passed: started directly (IsProgram)
};
OpeningCheck CheckBeforeOpening(const std::string& path, const std::string& workingDirectory);

// Starts the program in the directory without waiting for it: two forks, so the program is no
// child of this process and never lingers as a zombie. The result says whether the system
// could execute it.
OpenResult StartProgram(const std::string& path, const std::string& workingDirectory);

// A closed standard output must not end the launcher by SIGPIPE, whose status would not be 0.
// What the launcher starts gets the default disposition back.
void IgnoreBrokenPipe();

// The process's current directory, held whole whatever its length; nothing when it cannot be
// read (it was removed, for example).
std::optional<std::string> CurrentDirectory();

}  // namespace run
