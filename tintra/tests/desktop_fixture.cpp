/*
 * Starts and ends the servers the desktop tests run against, and runs the built program beside
 * them. StartXvfb and StartSessionBus go through StartDaemon, which learns of readiness from a
 * line on a pipe; StartWeston listens on a notification socket, then may search the log for an X
 * display. Both fork through Spawn and return a Daemon that the caller ends with StopDaemon.
 * FakePortal and RunTintra use QProcess and wait in WaitFor, which keeps this process's events
 * flowing. EndHungRunAfter keeps pointers to the daemons it is given, so those must outlive the
 * run.
 */
#include "desktop_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace tintra::testing {

namespace {

constexpr int kReadyMilliseconds = 10'000;
const QString kPortalName = QStringLiteral("org.freedesktop.portal.Desktop");

// Forks and runs `arguments` with standard streams on /dev/null and `environment` added; the
// child closes `parentsEnd` (or nothing, -1).
pid_t Spawn(std::vector<std::string> arguments, const std::vector<std::string>& environment,
            int parentsEnd) {
    // A failed fork gives -1, which is returned like a child's pid, so callers test for pid > 0
    // before they wait or signal.
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    if (parentsEnd >= 0) {
        close(parentsEnd);
    }
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    for (const std::string& entry : environment) {
        // putenv keeps the pointer instead of copying the text. The strings stay alive in the
        // child's copy of the caller's vector until execvp replaces the whole process.
        putenv(const_cast<char*>(entry.c_str()));
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stream buffers that the
    // fork copied from the parent.
    _exit(127);
}

// Needs pid > 0: kill would take -1 as every process this user may signal. The waitpid reaps the
// child, so no zombie is left.
void End(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

std::string FileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

Daemon StartDaemon(std::vector<std::string> arguments) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    for (auto& argument : arguments) {
        const auto at = argument.find("{fd}");
        if (at != std::string::npos) {
            // The child inherits the write end under the same number, so with descriptor 7
            // "--print-address={fd}" becomes "--print-address=7".
            argument.replace(at, 4, std::to_string(fds[1]));
        }
    }
    const pid_t pid = Spawn(arguments, {}, fds[0]);
    // If the parent kept its own write end open, read would never report the end of the pipe when
    // the daemon dies without writing.
    close(fds[1]);
    Daemon daemon{pid, {}};
    pollfd readable{fds[0], POLLIN, 0};
    char c = 0;
    while (pid > 0 && poll(&readable, 1, kReadyMilliseconds) == 1 && read(fds[0], &c, 1) == 1 &&
           c != '\n') {
        daemon.line += c;
    }
    close(fds[0]);
    if (pid > 0 && daemon.line.empty()) {
        End(pid);
        return {};
    }
    return daemon;
}

Daemon StartWeston(const std::string& runtimeFolder, const std::string& socket,
                   std::vector<std::string> arguments,
                   const std::vector<std::string>& environment) {
    // weston says READY=1 on systemd's notification socket once its shell and modules stand.
    const std::string notifyPath = runtimeFolder + "/" + socket + ".notify";
    const std::string logPath = runtimeFolder + "/" + socket + ".log";
    const int notify = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the closing null, so a path exactly as long as the array is refused
    // and the strcpy below fits.
    if (notify < 0 || notifyPath.size() >= sizeof address.sun_path) {
        return {};
    }
    std::strcpy(address.sun_path, notifyPath.c_str());
    // A socket file left by an earlier run would make bind fail.
    unlink(notifyPath.c_str());
    if (bind(notify, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(notify);
        return {};
    }
    arguments.insert(arguments.begin(), {"weston", "--socket=" + socket, "--idle-time=0",
                                         "--modules=systemd-notify.so", "--log=" + logPath});
    std::vector<std::string> set = environment;
    set.push_back("XDG_RUNTIME_DIR=" + runtimeFolder);
    set.push_back("NOTIFY_SOCKET=" + notifyPath);
    // Forked only after the bind, so a notification that comes before the poll is queued on the
    // socket.
    const pid_t pid = Spawn(arguments, set, -1);
    pollfd readable{notify, POLLIN, 0};
    char message[64] = {};
    const bool ready = pid > 0 && poll(&readable, 1, kReadyMilliseconds) == 1 &&
                       recv(notify, message, sizeof message - 1, 0) > 0 &&
                       std::strstr(message, "READY=1") != nullptr;
    close(notify);
    if (!ready) {
        if (pid > 0) {
            End(pid);
        }
        return {};
    }
    // Its XWayland's display is told in its log, just after it is ready.
    Daemon daemon{pid, {}};
    const bool xwayland =
        std::find(arguments.begin(), arguments.end(), "--xwayland") != arguments.end();
    const std::regex listening("xserver listening on display (:[0-9]+)");
    // Not entered without --xwayland. The log is read anew about every 10 ms; if the line never
    // appears, the running daemon is still returned, with `line` empty.
    for (int waited = 0; xwayland && daemon.line.empty() && waited < kReadyMilliseconds;
         waited += 10) {
        std::smatch display;
        const std::string log = FileText(logPath);
        if (std::regex_search(log, display, listening)) {
            daemon.line = display[1];
        } else {
            usleep(10'000);
        }
    }
    return daemon;
}

Daemon StartXvfb(const std::string& size) {
    return StartDaemon(
        {"Xvfb", "-displayfd", "{fd}", "-nolisten", "tcp", "-screen", "0", size, "-noreset"});
}

Daemon StartSessionBus(const std::string& socketPath) {
    return StartDaemon({"dbus-daemon", "--session", "--nofork", "--nosyslog",
                        "--address=unix:path=" + socketPath, "--print-address={fd}"});
}

namespace {

// What the alarm's handler reads: set before the alarm, never changed after.
std::string g_hungMessage;
std::vector<const Daemon*> g_hungDaemons;

// Runs as a signal handler, where write, kill and _exit may be called. A daemon that was not
// started has pid -1 and must be passed over, since kill would take that as every process.
void EndHungRun(int) {
    [[maybe_unused]] const auto written = write(2, g_hungMessage.data(), g_hungMessage.size());
    for (const Daemon* daemon : g_hungDaemons) {
        if (daemon->pid > 0) {
            kill(daemon->pid, SIGTERM);
        }
    }
    _exit(1);
}

}  // namespace

void EndHungRunAfter(unsigned seconds, const char* test, std::vector<const Daemon*> daemons) {
    g_hungMessage = std::string(test) + ": still running after its time, ended\n";
    g_hungDaemons = std::move(daemons);
    signal(SIGALRM, EndHungRun);
    alarm(seconds);
}

void StopDaemon(const Daemon& daemon) {
    if (daemon.running()) {
        End(daemon.pid);
    }
}

void WaitFor(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    // The condition is asked first, so one that already holds costs no wait. Running out of time
    // is not reported; callers look at the condition again.
    while (!done() && clock.elapsed() < milliseconds) {
        QTest::qWait(10);
    }
}

FakePortal::FakePortal(const std::string& address, const QStringList& answer) {
    process_.start(QStringLiteral(TINTRA_FAKE_PORTAL),
                   QStringList{QString::fromStdString(address)} + answer);
    // running() asks this process's session bus, so `address` has to be the same bus, or the name
    // is never seen here.
    WaitFor([this] { return running(); }, 5000);
}

FakePortal::~FakePortal() {
    process_.kill();
    process_.waitForFinished();
    // Gone from the bus before the next test asks it.
    WaitFor([this] { return !running(); }, 5000);
}

bool FakePortal::running() {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kPortalName);
}

ProgramRun RunTintra(const QStringList& arguments, const QStringList& unset,
                     const QStringList& set) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& name : unset) {
        environment.remove(name);
    }
    for (const auto& entry : set) {
        // Split at the first '=' only: "A=b=c" sets A to "b=c". As this follows the removals, a
        // name in both lists ends up set.
        environment.insert(entry.section('=', 0, 0), entry.section('=', 1));
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TINTRA_PROGRAM), arguments);
    // The event loop runs here too for timers of the test, such as one that clicks while the
    // program waits for a pick.
    WaitFor([&] { return process.state() == QProcess::NotRunning; }, 20'000);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace tintra::testing
