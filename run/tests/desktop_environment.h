// An isolated desktop for the tests of one process: its own configuration and data folders
// with the system's MIME database and nothing else, and one application, "Recorder", that is
// the default for text/plain. Recorder (and any copy of its script started as a program)
// writes the folder it was started in, the arguments it received and the signals it found
// ignored into a record file,
// which the tests wait for, since the launcher does not wait for what it starts.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "velmora/testing/temporary_folder.h"

namespace run::testing {

struct Record {
    std::string directory;               // physical working directory
    bool ignoresBrokenPipe = false;      // SIGPIPE ignored, as inherited
    std::string program;                 // its $0
    std::vector<std::string> arguments;  // the rest, each whole
};

class DesktopEnvironment {
  public:
    // Made on first use, before anything in the process has asked GIO for associations.
    static DesktopEnvironment& Get();

    const std::string& root() const { return folder_.root(); }
    std::string Path(const std::string& relative) const { return folder_.Path(relative); }

    // Creates the file (and its folders) with the content and mode given.
    void WriteFile(const std::string& relative, const std::string& content,
                   unsigned mode = 0644) const;
    // A copy of Recorder's script, to be started as a program.
    void WriteRecordingScript(const std::string& relative, unsigned mode = 0755) const;
    void MakeFolder(const std::string& relative) const;
    void MakeSymlink(const std::string& relative, const std::string& target) const;
    bool Exists(const std::string& relative) const;

    void ForgetRecord() const;
    // The record of the next start, or nothing when none came within the limit.
    std::optional<Record> WaitForRecord(
        std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    DesktopEnvironment(const DesktopEnvironment&) = delete;
    DesktopEnvironment& operator=(const DesktopEnvironment&) = delete;

  private:
    DesktopEnvironment();
    ~DesktopEnvironment() = default;

    velmora::testing::TemporaryFolder folder_;
    std::string recorderScript_;
};

}  // namespace run::testing
