// F1 in the dialogs: the tool's manual through the process's help opener, and the message where
// it cannot be shown; then the desktop's opener itself, against desktops made in a temporary
// folder (a menu entry that handles man: addresses, none, one whose program is gone). GIO starts
// a viewer through a helper of its own, so a viewer that fails to start is not seen here.
#include "velmora/ui/help.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <fstream>
#include <sstream>
#include <string>

#include "demo_dialog.h"
#include "ui_test_support.h"
#include "velmora/testing/program_run.h"
#include "velmora/testing/temporary_folder.h"
#include "velmora/ui/main_dialog.h"
#include "velmora/ui/testing/modal_answerer.h"

namespace velmora::ui {
namespace {

using testing::Inspect;
using testing::ModalAnswerer;

// Records every address it is asked to open and answers with `outcome`.
class RecordingOpener final : public HelpOpener {
  public:
    HelpOutcome Open(const QString& address) override {
        addresses << address;
        return outcome;
    }
    HelpOutcome outcome;
    QStringList addresses;
};

// `opener` for F1 while it lives.
class InjectedOpener {
  public:
    explicit InjectedOpener(HelpOpener* opener) : previous_(SetHelpOpener(opener)) {}
    ~InjectedOpener() { SetHelpOpener(previous_); }

  private:
    HelpOpener* previous_;
};

void PressF1(Dialog& dialog) {
    ShowActive(dialog);
    QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QTest::keyClick(target, Qt::Key_F1);
}

class HelpKey : public ::testing::TestWithParam<const char*> {};

TEST_P(HelpKey, OpensTheToolsManualFromTheMainDialogAndTheAboutBox) {
    const std::string tool = GetParam();
    RecordingOpener opener;
    const InjectedOpener injected(&opener);
    ModalAnswerer answerer;
    MainDialog main(tool);
    PressF1(main);
    AboutDlg about(tool, &main);
    PressF1(about);
    const QString address = QString::fromStdString("man:velmora-" + tool + "(1)");
    EXPECT_EQ(opener.addresses, QStringList({address, address}));
    EXPECT_TRUE(answerer.Seen().empty());
}

INSTANTIATE_TEST_SUITE_P(Tools, HelpKey,
                         ::testing::Values("tidrak", "murkel", "comment", "tintra", "ordix",
                                           "ermino"));

TEST(Help, F1WorksWithTheFocusInAnEdit) {
    RecordingOpener opener;
    const InjectedOpener injected(&opener);
    CDemoDlg dialog;
    ShowActive(dialog);
    auto* edit = dialog.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(opener.addresses, QStringList{"man:velmora-demo(1)"});
}

TEST(Help, WhereNothingCanShowItAMessageSaysSoAndNamesTheCommand) {
    struct Case {
        HelpOutcome outcome;
        const char* text;
    };
    const Case cases[] = {
        {{HelpOutcome::Status::NoViewer, ""},
         "Nothing on this desktop can show the manual page man:velmora-ordix(1).\n"
         "In a terminal, man velmora-ordix shows it."},
        {{HelpOutcome::Status::Failed, "Failed to execute child process \"yelp\""},
         "The manual page man:velmora-ordix(1) could not be shown: Failed to execute child "
         "process \"yelp\"\nIn a terminal, man velmora-ordix shows it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingOpener opener;
        opener.outcome = c.outcome;
        const InjectedOpener injected(&opener);
        ModalAnswerer answerer;
        answerer.Expect(testing::PressOk());
        MainDialog main("ordix");
        PressF1(main);
        ASSERT_EQ(answerer.Seen().size(), 1u);
        EXPECT_EQ(answerer.Seen()[0].title, "Help");
        EXPECT_EQ(answerer.Seen()[0].text, c.text);
        EXPECT_EQ(answerer.Seen()[0].icon, QMessageBox::Information);
        EXPECT_EQ(answerer.Unexpected(), 0);
        EXPECT_EQ(opener.addresses.size(), 1);
    }
}

// A desktop of the test's own: XDG folders under `folder`, with menu entries and the choice of
// a default handler as a desktop keeps them.
class MadeDesktop {
  public:
    MadeDesktop() {
        folder_.Write("data/applications/.keep");
        folder_.Write("config/.keep");
    }
    // A menu entry `name`.desktop for man: addresses that runs `program` with the address.
    void AddViewer(const std::string& name, const std::string& program) {
        folder_.Write("data/applications/" + name + ".desktop",
                      "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + program +
                          " %u\nMimeType=x-scheme-handler/man;\n");
        folder_.Write("config/mimeapps.list",
                      "[Default Applications]\nx-scheme-handler/man=" + name + ".desktop\n");
    }
    // The probe's answer for `address` on this desktop.
    std::string Open(const std::string& address) {
        velmora::testing::ProgramOptions options;
        options.arguments = {address};
        options.output = folder_.Path("answer");
        options.environment = {"XDG_DATA_HOME=" + folder_.Path("data"),
                               "XDG_DATA_DIRS=" + folder_.Path("data"),
                               "XDG_CONFIG_HOME=" + folder_.Path("config"),
                               "XDG_CONFIG_DIRS=" + folder_.Path("config"),
                               "XDG_CURRENT_DESKTOP=",
                               "XDG_RUNTIME_DIR=" + folder_.Path(""),
                               "HOME=" + folder_.Path("")};
        velmora::testing::ChildProgram probe(HELP_PROBE, options);
        EXPECT_EQ(probe.Wait(), 0);
        return Read("answer");
    }
    std::string Read(const std::string& name) const {
        std::ifstream file(folder_.Path(name));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    const velmora::testing::TemporaryFolder& Folder() const { return folder_; }

  private:
    velmora::testing::TemporaryFolder folder_;
};

TEST(DesktopHelpOpener, HandsTheAddressToTheDesktopsManViewer) {
    MadeDesktop desktop;
    // The viewer writes the address it was given, then a line end, so that the file is whole
    // once the line end is there.
    const std::string viewer = desktop.Folder().Write(
        "viewer", "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.seen\"\n");
    ASSERT_EQ(chmod(viewer.c_str(), 0755), 0);
    desktop.AddViewer("viewer", viewer);
    EXPECT_EQ(desktop.Open("man:velmora-tintra(1)"), "shown\n");
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(QString::fromStdString(viewer + ".seen")) && clock.elapsed() < 10'000) {
        QTest::qWait(20);
    }
    EXPECT_EQ(desktop.Read("viewer.seen"), "man:velmora-tintra(1)");
}

// No menu entry for man: addresses, or only one whose program is gone (a viewer removed, its
// choice left in mimeapps.list): no viewer, where a launch would say nothing.
TEST(DesktopHelpOpener, SaysWhenNoViewerIsThere) {
    MadeDesktop none;
    EXPECT_EQ(none.Open("man:velmora-tintra(1)"), "no viewer\n");
    MadeDesktop stale;
    stale.AddViewer("gone", stale.Folder().Path("no-such-viewer"));
    EXPECT_EQ(stale.Open("man:velmora-tintra(1)"), "no viewer\n");
}

}  // namespace
}  // namespace velmora::ui
