// What the tests of Tintra's pick and paste against a real desktop share: servers of the test's
// own (an X server, a session bus, Wayland compositors), the small portal that answers PickColor
// on that bus, and the built tintra run beside them.
#pragma once

#include <sys/types.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace tintra::testing {

// A server started for the tests, or nothing (pid -1) when it could not be.
struct Daemon {
    pid_t pid = -1;
    std::string line;  // what it said when ready: the display number, the address
    bool running() const { return pid > 0; }
};

// Starts `arguments` with a pipe whose write end replaces "{fd}" in them, and reads the first
// line it writes there (10 s at most). No line: the daemon is ended and nothing is returned.
Daemon StartDaemon(std::vector<std::string> arguments);

// Starts weston with `arguments` (a backend, a socket name) in `runtimeFolder` and waits for its
// readiness (systemd's notification, 10 s at most). `line` is the X display of its XWayland
// (":1") when started with --xwayland, else empty.
Daemon StartWeston(const std::string& runtimeFolder, const std::string& socket,
                   std::vector<std::string> arguments,
                   const std::vector<std::string>& environment = {});

// An X server of the tests' own (Xvfb), `size` as "320x240x24"; `line` is its display number.
Daemon StartXvfb(const std::string& size);
// A session bus listening at `socketPath`; `line` is its address.
Daemon StartSessionBus(const std::string& socketPath);

void StopDaemon(const Daemon& daemon);

// A run still going after `seconds` (a click gone astray, a portal that never answers) is
// ended with "`test`: still running after its time, ended", and the servers with it, so that
// it fails instead of holding up the suite. The daemons are looked at only then.
void EndHungRunAfter(unsigned seconds, const char* test, std::vector<const Daemon*> daemons);

// Runs the event loop until `done` or `milliseconds` have passed.
void WaitFor(const std::function<bool()>& done, int milliseconds);

// The fake portal (TINTRA_FAKE_PORTAL) on the session bus at `address`, from when it owns the
// portal's name to its end. `answer`: "R" "G" "B" (0 to 1), "cancel" or "fail".
class FakePortal {
  public:
    FakePortal(const std::string& address, const QStringList& answer);
    ~FakePortal();
    bool running();

  private:
    QProcess process_;
};

struct ProgramRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs the built tintra (TINTRA_PROGRAM) with `arguments`, the environment changed by `unset`
// and `set` ("NAME=value"), while this process's events flow (it may own the clipboard being
// read). A run still going after 20 s is killed and given status -1.
ProgramRun RunTintra(const QStringList& arguments, const QStringList& unset = {},
                     const QStringList& set = {});

}  // namespace tintra::testing
