// The pick from the screen against a real X server and a real D-Bus: an Xvfb of the test's own
// with a known root-window colour, clicks and keys sent through XTEST once the picker holds the
// pointer, and a private session bus on which a small portal answers PickColor. Tests whose
// server or bus cannot be started here are skipped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "screen_pick.h"
#include "tintra/color_model.h"
#include "tintra_dialog.h"
#include "velmora/testing/temporary_folder.h"
#include "velmora/ui/testing/modal_answerer.h"

namespace tintra {
namespace {

// The root window's colour, as pixel and as components (24-bit TrueColor).
constexpr std::uint32_t kRootPixel = 0x336699;
const Rgb kRootColour{0x33, 0x66, 0x99};
// What the fake portal answers: 0.5 of 255 rounds up to 128.
const char* const kPortalAnswer[] = {"0.2", "0.5", "1"};
// 0.2 of 255 is 51 and 1 is 255; in hex the three are 33, 80 and FF.
const Rgb kPortalColour{51, 128, 255};

using tintra::testing::Daemon;
using tintra::testing::FakePortal;
using tintra::testing::ProgramRun;
using tintra::testing::RunTintra;
using tintra::testing::WaitFor;

// The servers main started; not running when they could not be.
Daemon g_xvfb;
// `line` holds the address the bus printed, which main exports and the tests hand to FakePortal.
Daemon g_bus;

bool HaveX11() {
    return g_xvfb.pid > 0;
}
bool HaveBus() {
    return g_bus.pid > 0;
}

// The user at the X server: sets the root window's colour and, once another client holds the
// pointer, clicks or presses Escape through XTEST.
class X11User {
  public:
    // With no name given, xcb takes the display from DISPLAY, which main points at the tests' own
    // server. Build one only when HaveX11() holds.
    X11User() : connection_(xcb_connect(nullptr, nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const std::uint32_t background[] = {kRootPixel};
        xcb_change_window_attributes(connection_, screen_->root, XCB_CW_BACK_PIXEL, background);
        // A new background pixel does not repaint the window by itself. Width and height 0 reach
        // to the window's far edges, so the whole root is cleared to the new colour.
        xcb_clear_area(connection_, 0, screen_->root, 0, 0, 0, 0);
        // Waits until the server has painted, so that another client's read of a pixel cannot come
        // before it.
        Sync();
    }
    ~X11User() { xcb_disconnect(connection_); }

    enum class Action { LeftClick, RightClick, MiddleThenLeftClick, Escape };

    // From now on, `action` as soon as the pointer is grabbed.
    void WhenGrabbed(Action action) {
        timer_.setInterval(20);
        // The timer is a member, so it goes with this object and the captured `this` cannot be
        // used afterwards. It fires only while this process runs an event loop, as within OnPick
        // or RunTintra.
        QObject::connect(&timer_, &QTimer::timeout, [this, action] {
            if (PointerIsFree()) {
                return;
            }
            // Stopped before acting, so the action is sent once for each WhenGrabbed.
            timer_.stop();
            Act(action);
            acted_ = true;
        });
        timer_.start();
    }
    bool acted() const { return acted_; }

  private:
    // Asking for the input focus is just a request that has a reply. Waiting for it flushes the
    // buffered requests, and the server has by then handled those sent before it on this
    // connection.
    void Sync() {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    // Whether this client could take the pointer (and gives it back at once).
    bool PointerIsFree() {
        // The server refuses the grab while another client holds the pointer, which is how the
        // picker's grab is noticed.
        auto* reply = xcb_grab_pointer_reply(
            connection_,
            xcb_grab_pointer(connection_, 0, screen_->root, 0, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr);
        const bool free = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        if (free) {
            // The pointer must be given back, or the picker could not grab it. Sync sends the
            // request now; left in xcb's buffer, it would keep the pointer held until a later
            // flush.
            xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
            Sync();
        }
        return free;
    }

    // `detail` is the button number for button events and the keycode for key events. The zero
    // coordinates matter only for motion events, which Act sends itself.
    void Fake(std::uint8_t type, std::uint8_t detail) {
        xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, screen_->root, 0, 0, 0);
    }

    void Click(std::uint8_t button) {
        Fake(XCB_BUTTON_PRESS, button);
        Fake(XCB_BUTTON_RELEASE, button);
    }

    // Looks Escape's keycode up in the server's keyboard mapping, since keycodes differ between
    // keyboards. Gives 0 when no key carries it.
    std::uint8_t EscapeKeycode() {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* mapping = xcb_get_keyboard_mapping_reply(
            connection_,
            xcb_get_keyboard_mapping(connection_, setup->min_keycode,
                                     static_cast<std::uint8_t>(count)),
            nullptr);
        std::uint8_t found = 0;
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        for (int i = 0; mapping && i < count * mapping->keysyms_per_keycode && found == 0; ++i) {
            if (keysyms[i] == 0xFF1B) {
                // The keysyms lie in rows of keysyms_per_keycode, one row for each keycode from
                // min_keycode on. With min_keycode 8 and 7 keysyms a row, index 7 is in the second
                // row: 8 + 7 / 7 = 9.
                found = static_cast<std::uint8_t>(setup->min_keycode +
                                                  i / mapping->keysyms_per_keycode);
            }
        }
        std::free(mapping);
        return found;
    }

    void Act(Action action) {
        // The pointer at (100, 60) of the root window, away from every window.
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen_->root, 100,
                            60, 0);
        switch (action) {
            case Action::LeftClick:
                Click(1);
                break;
            case Action::RightClick:
                Click(3);
                break;
            // The middle click comes first and must not end the pick; the left one that follows is
            // what takes the colour.
            case Action::MiddleThenLeftClick:
                Click(2);
                Click(1);
                break;
            case Action::Escape:
                Fake(XCB_KEY_PRESS, EscapeKeycode());
                Fake(XCB_KEY_RELEASE, EscapeKeycode());
                break;
        }
        // Sends the events out at once, so they have reached the server before acted_ is set.
        Sync();
    }

    xcb_connection_t* connection_;
    // Points into the setup data that belongs to the connection: not freed here, and valid only
    // until xcb_disconnect.
    xcb_screen_t* screen_ = nullptr;
    QTimer timer_;
    // Stays true once set, so a test that needs a second action makes a new X11User.
    bool acted_ = false;
};

const QStringList kColourAnswer{kPortalAnswer[0], kPortalAnswer[1], kPortalAnswer[2]};

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test's body; in
// a helper it would leave only the helper.
#define REQUIRE_X11() \
    if (!HaveX11())   \
    GTEST_SKIP() << "no X server (Xvfb) could be started"
#define REQUIRE_BUS() \
    if (!HaveBus())   \
    GTEST_SKIP() << "no private D-Bus (dbus-daemon) could be started"

// The dialog with the desktop's own picker; `Colour` reads its sliders.
class DialogPick : public ::testing::Test {
  protected:
    void SetUp() override {
        dialog.EnsureInitialized();
        // This is the green slider, so an untouched dialog reads 0, 7, 0 and "#000700". Black
        // could not be told from a pick that wrongly set zeros.
        dialog.Item<QSlider>(1001)->setValue(7);  // a colour of its own before the pick
    }
    Rgb Colour() {
        return {dialog.m_sliderRed->value(), dialog.m_sliderGreen->value(),
                dialog.m_sliderBlue->value()};
    }
    QString HexText() { return dialog.Item<QLineEdit>(1005)->text(); }

    CTintraDlg dialog;
    velmora::ui::testing::ModalAnswerer answerer;
};

TEST_F(DialogPick, OnX11ALeftClickTakesTheRootWindowsPixel) {
    REQUIRE_X11();
    X11User user;
    // Armed before OnPick, because the test gets control back only when the pick is over.
    user.WhenGrabbed(X11User::Action::LeftClick);
    dialog.OnPick();
    EXPECT_TRUE(user.acted());
    EXPECT_EQ(Colour(), kRootColour);
    EXPECT_EQ(HexText(), "#336699");
    EXPECT_TRUE(answerer.Seen().empty());
}

TEST_F(DialogPick, OnX11OtherButtonsLeaveTheGrabGoing) {
    REQUIRE_X11();
    X11User user;
    user.WhenGrabbed(X11User::Action::MiddleThenLeftClick);
    dialog.OnPick();
    // Only the left click yields a colour, so the root's colour here shows that the grab outlived
    // the middle click.
    EXPECT_EQ(Colour(), kRootColour);
}

TEST_F(DialogPick, OnX11EscapeOrARightClickCancelsAndLeavesTheColour) {
    REQUIRE_X11();
    for (const auto action : {X11User::Action::Escape, X11User::Action::RightClick}) {
        SCOPED_TRACE(static_cast<int>(action));
        // A new user for each round, as acted() would still be true from the round before. The
        // dialog is shared, so the second round also starts from the untouched colour.
        X11User user;
        user.WhenGrabbed(action);
        dialog.OnPick();
        EXPECT_TRUE(user.acted());
        EXPECT_EQ(Colour(), (Rgb{0, 7, 0}));
        EXPECT_EQ(HexText(), "#000700");
    }
    EXPECT_TRUE(answerer.Seen().empty());
}

TEST_F(DialogPick, APortalThatAnswersIsUsedAndItsColourScaled) {
    REQUIRE_BUS();
    FakePortal portal(g_bus.line, kColourAnswer);
    // The constructor gives up silently after 5 s, so its success is checked here before the pick.
    ASSERT_TRUE(portal.running());
    // On X11 the grab must not be taken while a portal answers.
    std::unique_ptr<X11User> user;
    if (HaveX11()) {
        user = std::make_unique<X11User>();
        // Armed only to catch a grab that should not happen. Without an X server the portal's part
        // of the test still runs.
        user->WhenGrabbed(X11User::Action::LeftClick);
    }
    dialog.OnPick();
    EXPECT_EQ(Colour(), kPortalColour);
    EXPECT_EQ(HexText(), "#3380FF");
    if (user) {
        // Gives the 20 ms timer a few more turns, so a grab still held after the pick would be
        // noticed.
        QTest::qWait(100);
        EXPECT_FALSE(user->acted());
    }
}

// A cancelled pick is an answer (response 1), so it must end there. Response 2 is the one that
// goes on to the X11 grab.
TEST_F(DialogPick, APickCancelledInThePortalChangesNothingAndGrabsNothing) {
    REQUIRE_BUS();
    FakePortal portal(g_bus.line, {QStringLiteral("cancel")});
    ASSERT_TRUE(portal.running());
    std::unique_ptr<X11User> user;
    if (HaveX11()) {
        user = std::make_unique<X11User>();
        user->WhenGrabbed(X11User::Action::LeftClick);
    }
    dialog.OnPick();
    EXPECT_EQ(Colour(), (Rgb{0, 7, 0}));
    EXPECT_TRUE(answerer.Seen().empty());
    if (user) {
        QTest::qWait(100);
        EXPECT_FALSE(user->acted());
    }
}

// A portal that could not pick (response 2) is no answer: on X11 the grab takes over.
TEST_F(DialogPick, APortalThatFailsLeavesThePickToTheX11Grab) {
    REQUIRE_BUS();
    REQUIRE_X11();
    FakePortal portal(g_bus.line, {QStringLiteral("fail")});
    ASSERT_TRUE(portal.running());
    X11User user;
    user.WhenGrabbed(X11User::Action::LeftClick);
    dialog.OnPick();
    EXPECT_TRUE(user.acted());
    EXPECT_EQ(Colour(), kRootColour);
    EXPECT_TRUE(answerer.Seen().empty());
}

// Relies on earlier portals being off the bus, which ~FakePortal waits for.
TEST(PortalPick, NoServiceOnTheBusIsNoPortal) {
    REQUIRE_BUS();
    EXPECT_FALSE(PickThroughPortal(QString()).has_value());
}

// QT_QPA_PLATFORM is among them because main sets it for this process, and the program would
// inherit it.
const QStringList kNoDisplay{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
// Compared with the whole of the error output, so any other text there fails the tests that use
// it.
const QString kNoDisplayLine = QStringLiteral(
    "tintra: no display to open the dialog on; the command line works without one: tintra "
    "--help\n");

TEST(CommandLinePick, WithoutADisplayThePortalAloneAnswers) {
    REQUIRE_BUS();
    {
        // The block ends this portal and takes its name off the bus, so the next run finds neither
        // a portal nor a display.
        FakePortal portal(g_bus.line, kColourAnswer);
        const ProgramRun run = RunTintra({"--pick", "--format=css"}, kNoDisplay);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "rgb(51 128 255)\n");
        EXPECT_EQ(run.err, "");
    }
    const ProgramRun none = RunTintra({"--pick"}, kNoDisplay);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, kNoDisplayLine);
    FakePortal cancelling(g_bus.line, {QStringLiteral("cancel")});
    // Status 1 as with no portal at all; the message is what tells the two apart.
    const ProgramRun cancelled = RunTintra({"--pick"}, kNoDisplay);
    EXPECT_EQ(cancelled.status, 1);
    EXPECT_EQ(cancelled.err, "tintra: no colour picked\n");
}

TEST(CommandLinePick, OnX11PrintsTheClickedPixelOrSaysNoneWasPicked) {
    REQUIRE_X11();
    {
        X11User user;
        user.WhenGrabbed(X11User::Action::LeftClick);
        // The click comes from this process: RunTintra keeps its event loop running, so the user's
        // timer can notice the program's grab.
        const ProgramRun run = RunTintra({"--pick"});
        EXPECT_EQ(run.status, 0);
        // The default format is the hex code, then a line of decimals padded to three places:
        // 0x33, 0x66 and 0x99 are 51, 102 and 153.
        EXPECT_EQ(run.out, "#336699\n 51 102 153\n");
    }
    X11User user;
    user.WhenGrabbed(X11User::Action::Escape);
    const ProgramRun run = RunTintra({"--pick", "--format=hex"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // Searched for instead of compared, so other lines in the error output do not matter.
    EXPECT_NE(run.err.indexOf("tintra: no colour picked\n"), -1) << run.err.toStdString();
}

TEST(CommandLinePick, OnX11APortalThatFailsLeavesThePickToTheGrab) {
    REQUIRE_BUS();
    REQUIRE_X11();
    FakePortal portal(g_bus.line, {QStringLiteral("fail")});
    X11User user;
    user.WhenGrabbed(X11User::Action::LeftClick);
    // The same step from a failed portal to the grab as in the dialog's test, here taken by the
    // program in its own process.
    const ProgramRun run = RunTintra({"--pick", "--format=hex"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "#336699\n");
    EXPECT_TRUE(user.acted());
}

TEST(CommandLinePaste, ReadsTheClipboardOfTheDisplay) {
    REQUIRE_X11();
    struct Case {
        const char* clipboard;
        int status;
        const char* out;
        const char* err;
    };
    // The hsl case: hue 30 is halfway from red (0) to yellow (60), so green is half of 255, 127.5,
    // rounded up to 128 or 80 in hex. The last case has a component above 255 and is refused.
    const Case cases[] = {
        {" rgb(1, 2, 3)\n", 0, "#010203\n  1   2   3\n", ""},
        {"hsl(30 100% 50%)", 0, "#FF8000\n255 128   0\n", ""},
        {"rgb(256 0 0)", 1, "", "tintra: the clipboard holds no colour code\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard);
        // This process owns the clipboard and has to hand over the text when the program asks,
        // which works because RunTintra keeps events flowing.
        QGuiApplication::clipboard()->setText(c.clipboard);
        const ProgramRun run = RunTintra({"--paste"});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        // An empty `err` is found at position 0, so the cases that succeed put no condition on the
        // error output.
        EXPECT_NE(run.err.indexOf(c.err), -1) << run.err.toStdString();
    }
    const ProgramRun without = RunTintra({"--paste"}, kNoDisplay);
    EXPECT_EQ(without.status, 1);
    EXPECT_EQ(without.err, kNoDisplayLine);
}

}  // namespace
}  // namespace tintra

namespace {

// For the whole run, as main sets the alarm once. A hung run skips the destructor of FakePortal;
// that process then ends by its own alarm of 120 s.
constexpr unsigned kTestSeconds = 90;

}  // namespace

// Starts the X server and the bus before Qt connects to them; test discovery starts neither.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Asked after InitGoogleTest, which reads the flag from the command line.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // Set before the servers start, so a start that hangs is covered too. The handler gets
    // pointers, and so sees the pids assigned below.
    tintra::testing::EndHungRunAfter(kTestSeconds, "screen pick test",
                                     {&tintra::g_bus, &tintra::g_xvfb});
    // Holds the bus's socket, so it is declared out here to outlive the bus, which is stopped
    // before main returns.
    velmora::testing::TemporaryFolder scratch;
    tintra::g_xvfb = tintra::testing::StartXvfb("320x240x24");
    tintra::g_bus = tintra::testing::StartSessionBus(scratch.Path("bus"));
    // Keeps Qt and the programs run by the tests off the user's own Wayland session.
    unsetenv("WAYLAND_DISPLAY");
    if (tintra::HaveX11()) {
        // Xvfb writes the bare number: "1" becomes ":1".
        setenv("DISPLAY", (":" + tintra::g_xvfb.line).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        unsetenv("DISPLAY");
        // Lets QApplication start without a server, so the tests that need no X11 still run.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Never the user's own bus, where a real portal would open its picker.
    setenv("DBUS_SESSION_BUS_ADDRESS",
           tintra::HaveBus() ? tintra::g_bus.line.c_str() : "unix:path=/nonexistent", 1);
    int status = 1;
    {
        // In a block of its own so that it is destroyed, and its X connection closed, before the
        // servers are stopped.
        QApplication application(argc, argv);
        status = RUN_ALL_TESTS();
    }
    tintra::testing::StopDaemon(tintra::g_bus);
    tintra::testing::StopDaemon(tintra::g_xvfb);
    return status;
}
