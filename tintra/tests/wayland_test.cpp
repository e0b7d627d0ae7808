// tintra --paste and --pick on Wayland, against compositors of the test's own: weston's headless
// backend, which has no keyboard (so no window ever takes the focus) and runs an XWayland, and
// weston's X11 backend on an Xvfb of the test's own, whose seat has a keyboard that gives a new
// window the focus; wl-copy holds the clipboard there. A small portal on a private session bus
// answers PickColor with a colour (0), a cancel (1) or a failure (2). Tests whose servers cannot
// be started here are skipped.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "desktop_fixture.h"
#include "velmora/testing/temporary_folder.h"

namespace tintra {
namespace {

using tintra::testing::Daemon;
using tintra::testing::FakePortal;
using tintra::testing::ProgramRun;
using tintra::testing::RunTintra;
using tintra::testing::WaitFor;

// What main started; not running when it could not be.
std::string g_runtime;  // XDG_RUNTIME_DIR of the compositors and of every client
Daemon g_bus;           // line: its address
Daemon g_xvfb;          // line: its display number
Daemon g_headless;      // line: the display of its XWayland, empty without one
Daemon g_onX11;         // weston on the Xvfb
const std::string kHeadlessSocket = "tintra-headless";
const std::string kOnX11Socket = "tintra-on-x11";

#define REQUIRE(daemon, what) \
    if (!(daemon).running())  \
    GTEST_SKIP() << what << " could not be started here"

// The environment of a tintra on the Wayland display `socket`, with no X11 display beside it.
ProgramRun RunOnWayland(const QStringList& arguments, const std::string& socket) {
    return RunTintra(arguments, {"DISPLAY", "QT_QPA_PLATFORM"},
                     {QString::fromStdString("WAYLAND_DISPLAY=" + socket)});
}

// wl-copy holding `text` on the clipboard of the compositor on the Xvfb, until its end.
class WaylandClipboardOwner {
  public:
    explicit WaylandClipboardOwner(const QString& text) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("WAYLAND_DISPLAY", QString::fromStdString(kOnX11Socket));
        owner_.setProcessEnvironment(environment);
        owner_.start("wl-copy", {"--foreground", "--", text});
        owner_.waitForStarted();
        // Held once wl-paste reads it back.
        WaitFor(
            [&] {
                QProcess paste;
                paste.setProcessEnvironment(environment);
                paste.start("wl-paste", {"--no-newline"});
                paste.waitForFinished(2000);
                return paste.readAllStandardOutput() == text.toUtf8();
            },
            5000);
    }
    ~WaylandClipboardOwner() {
        owner_.kill();
        owner_.waitForFinished();
    }
    bool holding() const { return owner_.state() == QProcess::Running; }
    // What wl-copy said, when it could not hold the clipboard.
    std::string said() {
        return owner_.errorString().toStdString() + " " + std::to_string(owner_.exitCode()) + " " +
               owner_.readAllStandardError().toStdString();
    }

  private:
    QProcess owner_;
};

TEST(WaylandPaste, ReadsTheClipboardThroughAWindowThatTakesTheFocus) {
    REQUIRE(g_onX11, "weston on an Xvfb");
    struct Case {
        const char* clipboard;
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {" rgb(1, 2, 3)\n", 0, "#010203\n  1   2   3\n", ""},
        {"#3a7bd5", 0, "#3A7BD5\n 58 123 213\n", ""},
        {"rgb(256 0 0)", 1, "", "tintra: the clipboard holds no colour code\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        WaylandClipboardOwner owner(c.clipboard);
        ASSERT_TRUE(owner.holding()) << "wl-copy could not hold the clipboard: " << owner.said();
        const ProgramRun run = RunOnWayland({"--paste"}, kOnX11Socket);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out.toStdString(), c.out);
        EXPECT_EQ(run.err.toStdString(), c.err);
    }
}

// Where no window ever gets the focus the clipboard is not seen, and that is said, not taken
// for a clipboard without a colour.
TEST(WaylandPaste, WithoutTheFocusItSaysTheClipboardCannotBeRead) {
    REQUIRE(g_headless, "weston's headless backend");
    const ProgramRun run = RunOnWayland({"--paste"}, kHeadlessSocket);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.toStdString(), "");
    EXPECT_EQ(run.err.toStdString(),
              "tintra: the clipboard cannot be read: the desktop gave no keyboard focus to read "
              "it\n");
}

struct PortalCase {
    QStringList answer;  // the portal's; empty for none on the bus
    int status;
    const char* out;
    const char* err;
};

// Each case's portal on the bus while `run` picks, and what the run printed.
template <std::size_t N>
void ExpectPicks(const PortalCase (&cases)[N], const std::function<ProgramRun()>& run) {
    for (const PortalCase& c : cases) {
        SCOPED_TRACE(c.answer.join(' ').toStdString());
        std::unique_ptr<FakePortal> portal;
        if (!c.answer.isEmpty()) {
            portal = std::make_unique<FakePortal>(g_bus.line, c.answer);
            ASSERT_TRUE(portal->running());
        }
        const ProgramRun picked = run();
        EXPECT_EQ(picked.status, c.status);
        EXPECT_EQ(picked.out.toStdString(), c.out);
        EXPECT_EQ(picked.err.toStdString(), c.err);
    }
}

const char* const kNotAvailable =
    "tintra: picking a colour from the screen is not available here\n";

// Only the portal can pick on Wayland: its colour, its cancel, and after its failure (or
// without it) no other way.
TEST(WaylandPick, ThePortalPicksAndAfterItsFailureNothingIsLeft) {
    REQUIRE(g_bus, "a private D-Bus");
    REQUIRE(g_headless, "weston's headless backend");
    const PortalCase cases[] = {
        {{"0.2", "0.5", "1"}, 0, "rgb(51 128 255)\n", ""},
        {{"cancel"}, 1, "", "tintra: no colour picked\n"},
        {{"fail"}, 1, "", kNotAvailable},
        {{}, 1, "", kNotAvailable},
    };
    ExpectPicks(cases, [] { return RunOnWayland({"--pick", "--format=css"}, kHeadlessSocket); });
}

// XWayland keeps no picture of its root window: the X11 grab would show the cross-hair and
// never give a colour, so it is not taken (a grab would wait for a click, and the run for the
// test's time); the portal still picks there.
TEST(XWaylandPick, TheX11GrabIsNotTakenThere) {
    REQUIRE(g_bus, "a private D-Bus");
    REQUIRE(g_headless, "weston's headless backend");
    if (g_headless.line.empty()) {
        GTEST_SKIP() << "weston started no XWayland (is Xwayland installed?)";
    }
    const PortalCase cases[] = {
        {{"0.2", "0.5", "1"}, 0, "rgb(51 128 255)\n", ""},
        {{"fail"}, 1, "", kNotAvailable},
        {{}, 1, "", kNotAvailable},
    };
    ExpectPicks(cases, [] {
        return RunTintra(
            {"--pick", "--format=css"}, {"WAYLAND_DISPLAY"},
            {QString::fromStdString("DISPLAY=" + g_headless.line), "QT_QPA_PLATFORM=xcb"});
    });
}

}  // namespace
}  // namespace tintra

namespace {

constexpr unsigned kTestSeconds = 90;

void StopAll() {
    using tintra::testing::StopDaemon;
    StopDaemon(tintra::g_onX11);
    StopDaemon(tintra::g_headless);
    StopDaemon(tintra::g_xvfb);
    StopDaemon(tintra::g_bus);
}

}  // namespace

// Starts the servers before the tests; test discovery starts none.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    using tintra::testing::StartWeston;
    tintra::testing::EndHungRunAfter(
        kTestSeconds, "wayland test",
        {&tintra::g_onX11, &tintra::g_headless, &tintra::g_xvfb, &tintra::g_bus});
    velmora::testing::TemporaryFolder scratch;
    tintra::g_runtime = scratch.Path("runtime");
    mkdir(tintra::g_runtime.c_str(), 0700);
    // The compositors' sockets are found there, by every client the tests start.
    setenv("XDG_RUNTIME_DIR", tintra::g_runtime.c_str(), 1);
    tintra::g_bus = tintra::testing::StartSessionBus(scratch.Path("bus"));
    tintra::g_xvfb = tintra::testing::StartXvfb("640x480x24");
    tintra::g_headless = StartWeston(tintra::g_runtime, tintra::kHeadlessSocket,
                                     {"--backend=headless-backend.so", "--xwayland"});
    if (tintra::g_xvfb.running()) {
        tintra::g_onX11 = StartWeston(tintra::g_runtime, tintra::kOnX11Socket,
                                      {"--backend=x11-backend.so", "--width=320", "--height=240"},
                                      {"DISPLAY=:" + tintra::g_xvfb.line});
    }
    // The test itself needs no display; never the user's own bus, where a real portal would
    // open its picker.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("DBUS_SESSION_BUS_ADDRESS",
           tintra::g_bus.running() ? tintra::g_bus.line.c_str() : "unix:path=/nonexistent", 1);
    int status = 1;
    {
        QGuiApplication application(argc, argv);
        status = RUN_ALL_TESTS();
    }
    StopAll();
    return status;
}
