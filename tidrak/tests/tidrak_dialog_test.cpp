// Tidrak's main dialog and directory picker, driven as a user would, on real directory trees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "project_path_dialog.h"
#include "tidrak_dialog.h"
#include "velmora/testing/temporary_folder.h"
#include "velmora/ui/testing/accessible_text.h"
#include "velmora/ui/testing/modal_answerer.h"

namespace tidrak {
namespace {

using velmora::testing::TemporaryFolder;
using velmora::ui::ListBox;
using velmora::ui::testing::Cancel;
using velmora::ui::testing::Inspect;
using velmora::ui::testing::ModalAnswerer;
using velmora::ui::testing::PressOk;

// Resolves links so that a path can be compared with the one the picker shows. It throws when the
// path does not exist, so call it while the directory is still there.
std::string Canonical(const std::string& path) {
    return std::filesystem::canonical(path).string();
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Controls are named by their number, so the result is a string such as "2". The dialog's own
// focusWidget() is asked, which works even when the window is not the active one.
std::string FocusName(const QWidget& dialog) {
    const QWidget* focused = dialog.focusWidget();
    return focused ? focused->objectName().toStdString() : std::string("(none)");
}

// Control numbers belong to one dialog: 1007 is the directory list here but "&About" in the main
// dialog.
ListBox* DirectoryList(QWidget* picker) {
    return picker->findChild<ListBox*>(QStringLiteral("1007"));
}

QString PathLabel(QWidget* picker) {
    return picker->findChild<QLabel*>(QStringLiteral("1008"))->text();
}

// Clicks the entry of the picker's list that reads `text`.
void ClickEntry(QWidget* picker, const QString& text) {
    ListBox* list = DirectoryList(picker);
    const auto items = list->findItems(text, Qt::MatchExactly);
    // A failed assertion leaves only this helper; the calling test goes on without the click.
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    // An entry scrolled out of view has a rectangle outside the viewport, and a click there would
    // miss it.
    list->scrollToItem(items.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(items.front()).center());
}

// Every test runs with a home directory of its own inside the tree.
class TidrakDialogTest : public ::testing::Test {
  protected:
    // HOME is changed before a dialog can exist, because the dialog is built only on the first
    // call of Dialog(). Anything that reads HOME while it is built therefore sees the test's
    // directory.
    TidrakDialogTest() {
        tree.MakeFolder("home");
        const char* home = std::getenv("HOME");
        // Copied into a string because setenv may invalidate the pointer that getenv returned. An
        // unset HOME is kept apart from an empty one, so that the destructor can restore either.
        savedHome_ = home ? std::optional<std::string>(home) : std::nullopt;
        setenv("HOME", tree.Path("home").c_str(), 1);
    }
    ~TidrakDialogTest() override {
        if (savedHome_) {
            setenv("HOME", savedHome_->c_str(), 1);
        } else {
            unsetenv("HOME");
        }
    }

    // The main dialog, shown and initialised.
    CTidrakDlg& Dialog() {
        // Built once per test and then reused. Loops over cases therefore share one dialog, and
        // its radio buttons, status and field carry over from one case to the next.
        if (!dialog_) {
            dialog_ = std::make_unique<CTidrakDlg>();
            dialog_->EnsureInitialized();
            dialog_->show();
            QApplication::processEvents();
        }
        return *dialog_;
    }
    QLineEdit* DirectoryField() { return Dialog().Item<QLineEdit>(1005); }
    QString Status() { return Dialog().Item<QLabel>(1011)->text(); }
    // Goes through the field and the button as a user would. click() returns only after the run
    // and its message boxes are over, so answers for the boxes must be queued with
    // answerer.Expect() beforehand.
    void Clean(const std::string& directory) {
        DirectoryField()->setText(Text(directory));
        Dialog().Item<QPushButton>(1003)->click();
    }

    // Members are destroyed in reverse order, so the dialog goes first, then the answerer, and the
    // tree last, when nothing uses its files any more.
    TemporaryFolder tree;
    ModalAnswerer answerer;

  private:
    std::optional<std::string> savedHome_;
    std::unique_ptr<CTidrakDlg> dialog_;
};

TEST_F(TidrakDialogTest, OpensWithVisualCppAndEverythingEmpty) {
    CTidrakDlg& dialog = Dialog();
    EXPECT_EQ(dialog.windowTitle(), "Tidrak");
    EXPECT_EQ(dialog.GetCheck(1000), 1);
    EXPECT_EQ(dialog.GetCheck(1001), 0);
    EXPECT_EQ(dialog.GetCheck(1002), 0);
    EXPECT_EQ(dialog.m_nProjectType, static_cast<int>(ProjectType::VisualCpp));
    EXPECT_EQ(DirectoryField()->text(), "");
    EXPECT_EQ(dialog.GetCheck(1010), 0);
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(dialog.Item<QProgressBar>(1004)->value(), 0);
    EXPECT_EQ(dialog.m_progress.GetPos(), 0);
    EXPECT_EQ(dialog.Item<QPushButton>(1003)->text(), "&Clean");
    EXPECT_FALSE(dialog.Item<QPushButton>(1006)->icon().isNull());
    EXPECT_EQ(FocusName(dialog), "2");

    // The tab stops in template order; the radio buttons take none.
    std::vector<std::string> walk;
    // Six presses make a full circle: the walk starts on "2" and must end there again. Each key
    // goes to the control that has the focus at that moment, not to the one that had it at the
    // start.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        walk.push_back(FocusName(dialog));
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"1003", "1005", "1006", "1010", "1007", "2"}));
    // Away from the push buttons, "&Clean" is the default one again.
    DirectoryField()->setFocus();
    EXPECT_TRUE(dialog.Item<QPushButton>(1003)->isDefault());
}

// The field has the focus, so Enter falls through to the dialog's default button, "&Clean". The
// dialog must stay open afterwards.
TEST_F(TidrakDialogTest, EnterInTheDirectoryFieldCleans) {
    tree.Write("proj/debug/a.obj");
    DirectoryField()->setText(Text(tree.Path("proj")));
    DirectoryField()->setFocus();
    QTest::keyClick(DirectoryField(), Qt::Key_Return);

    EXPECT_FALSE(tree.Exists("proj/debug/a.obj"));
    EXPECT_EQ(Status(), "project cleaned");
    EXPECT_TRUE(Dialog().isVisible());
}

// The same key with the focus left on "2", where the dialog opens, presses that button instead.
// The directory is filled in so that a run started by mistake would be noticed by the missing
// a.obj.
TEST_F(TidrakDialogTest, EnterRightAfterOpeningPressesExit) {
    tree.Write("proj/debug/a.obj");
    DirectoryField()->setText(Text(tree.Path("proj")));
    QTest::keyClick(Dialog().focusWidget(), Qt::Key_Return);

    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Dialog().result(), velmora::ui::kIdCancel);
    EXPECT_TRUE(tree.Exists("proj/debug/a.obj"));
    EXPECT_TRUE(answerer.Seen().empty());
}

TEST_F(TidrakDialogTest, TheLastRadioButtonClickedDecidesTheRules) {
    struct Case {
        std::vector<int> clicks;
        std::string deleted;
        std::string kept;
    } const cases[] = {
        {{1002, 1000}, "proj/debug/a.obj", "proj/top.obj"},  // "C / C++", then "Visual C++"
        {{1000, 1002}, "proj/top.obj", "proj/debug/a.obj"},
        {{1001}, "proj/Unit1.tds", "proj/debug/a.obj"},
    };
    // The files are new for each case while the dialog is shared, so a case must click its own
    // radio buttons. In the first case 1002 and then 1000 are clicked: a.obj in debug goes and
    // top.obj stays. Had the first click counted, it would be the other way round.
    for (const auto& c : cases) {
        TemporaryFolder project;
        for (const char* file : {"proj/debug/a.obj", "proj/top.obj", "proj/Unit1.tds"}) {
            project.Write(file);
        }
        for (const int radio : c.clicks) {
            Dialog().Item<QRadioButton>(radio)->click();
        }
        Clean(project.Path("proj"));
        EXPECT_FALSE(project.Exists(c.deleted)) << c.deleted;
        EXPECT_TRUE(project.Exists(c.kept)) << c.kept;
        EXPECT_EQ(Status(), "project cleaned");
    }
    EXPECT_TRUE(answerer.Seen().empty());
}

TEST_F(TidrakDialogTest, ReportsTheOutcomeOnTheStatusLineAndInBoxes) {
    struct Case {
        const char* what;
        std::vector<std::string> files;  // created under proj/; read-only when named "locked"
        bool typeDirectory;
        std::string status;
        std::vector<QString> boxTitles;
    } const cases[] = {
        {"something deleted", {"release/App.res"}, true, "project cleaned", {}},
        {"nothing selected",
         {"release/App.exe", "main.obj"},
         true,
         "no files found for cleaning",
         {"Report"}},
        {"empty field", {"debug/a.obj"}, false, "no files found for cleaning", {"Report"}},
        {"every deletion refused",
         {"debug/locked.obj"},
         true,
         "no files found for cleaning",
         {"Error", "Report"}},
    };
    for (const auto& c : cases) {
        TemporaryFolder project;
        for (const auto& file : c.files) {
            project.Write("proj/" + file);
            if (file.find("locked") != std::string::npos) {
                // Mode 0444 is set on the file, not on its directory. Unlinking needs write
                // permission on the directory only, so the refusal expected here comes from the
                // code under test and not from the system.
                project.SetMode("proj/" + file, 0444);
            }
        }
        // The answerer keeps its record across cases, so only the boxes after this mark belong to
        // the current one. For the last case the mark is 2, one box from each of the two cases
        // before it, and the record grows to 4.
        const std::size_t before = answerer.Seen().size();
        // The boxes are modal and block the run, so one answer per expected box is queued before
        // it starts.
        for (std::size_t i = 0; i < c.boxTitles.size(); ++i) {
            answerer.Expect(PressOk());
        }
        // With an empty field the run must find nothing, although the case does create a
        // debug/a.obj that a run on proj would delete.
        Clean(c.typeDirectory ? project.Path("proj") : "");

        EXPECT_EQ(Status().toStdString(), c.status) << c.what;
        const std::vector<velmora::ui::testing::SeenModal> seen(
            answerer.Seen().begin() + static_cast<std::ptrdiff_t>(before), answerer.Seen().end());
        ASSERT_EQ(seen.size(), c.boxTitles.size()) << c.what;
        for (std::size_t i = 0; i < c.boxTitles.size(); ++i) {
            EXPECT_EQ(seen[i].title, c.boxTitles[i]) << c.what;
            EXPECT_EQ(seen[i].icon, QMessageBox::Information) << c.what;
            EXPECT_EQ(seen[i].buttons, QStringList{"OK"}) << c.what;
        }
        // When a case shows two boxes, "Error" comes first and "Report" last, so the last text is
        // the one compared.
        if (!seen.empty()) {
            EXPECT_EQ(seen.back().text, kReportText) << c.what;
        }
        EXPECT_EQ(Dialog().m_progress.GetPos(), 0) << c.what;
    }
    EXPECT_EQ(answerer.Unexpected(), 0);
}

TEST_F(TidrakDialogTest, TheBarFollowsTheRunAndCleanCannotStartASecondOne) {
    tree.Write("proj/debug/a.obj");
    tree.Write("proj/debug/b.obj");
    tree.Write("proj/debug/c.obj");
    tree.Write("proj/debug/notes.txt");
    // The read-only file makes the run stop at an error box halfway through, which gives the test
    // a moment to look at the bar while the run is unfinished.
    tree.SetMode("proj/debug/b.obj", 0444);
    tree.Write("other/debug/z.obj");
    int barValue = -1;
    int barMaximum = -1;
    QString statusDuringRun;
    // Runs while the error box is open, inside the call of Clean() below. The values are only
    // stored here and compared after the run.
    answerer.Expect(Inspect([&](QWidget*) {
        auto* bar = Dialog().Item<QProgressBar>(1004);
        barValue = bar->value();
        barMaximum = bar->maximum();
        statusDuringRun = Status();
        // A click sent to "&Clean" by code while the first run waits for this box; a second
        // run would clean the other project.
        DirectoryField()->setText(Text(tree.Path("other")));
        Dialog().Item<QPushButton>(1003)->click();
    }));
    Clean(tree.Path("proj"));

    // The click made during the run must have had no effect. Changing the field must not redirect
    // the first run either: c.obj in proj is deleted after the box closes, as checked further
    // down.
    EXPECT_TRUE(tree.Exists("other/debug/z.obj"));
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].title, "Error");
    EXPECT_EQ(answerer.Seen()[0].text.toStdString(),
              CouldNotDeleteMessage(tree.Path("proj/debug/b.obj")));
    EXPECT_EQ(answerer.Unexpected(), 0);
    EXPECT_EQ(barMaximum, 3);  // three selected files in debug
    EXPECT_EQ(barValue, 1);    // a.obj done, b.obj refused, not yet stepped
    EXPECT_EQ(statusDuringRun, "cleaning...");
    // One refusal among three files still counts as cleaned, since a.obj and c.obj were deleted.
    // Only when no deletion succeeds does the status read "no files found for cleaning".
    EXPECT_EQ(Status(), "project cleaned");
    EXPECT_FALSE(tree.Exists("proj/debug/c.obj"));
    EXPECT_TRUE(tree.Exists("proj/debug/b.obj"));
    EXPECT_EQ(Dialog().m_progress.GetPos(), 0);
}

// Calls the progress methods directly, so that a large count can be tried without creating the
// files. With 3 files the bar has a range of 3 and a step of 1, so three steps fill it.
TEST_F(TidrakDialogTest, ProgressOfMoreFilesThanTheBarHoldsNeverWraps) {
    CTidrakDlg& dialog = Dialog();
    dialog.BeginProgress(3);
    EXPECT_EQ(dialog.m_progress.GetUpper(), 3);
    EXPECT_EQ(dialog.m_progress.GetStep(), 1);
    for (int i = 0; i < 3; ++i) {
        dialog.StepProgress();
    }
    EXPECT_EQ(dialog.m_progress.GetPos(), 3);

    const unsigned count = 100000;
    dialog.BeginProgress(count);
    int previous = 0;
    bool wrapped = false;
    for (unsigned i = 0; i < count; ++i) {
        dialog.StepProgress();
        // A wrap shows as a position lower than the one before. Equal positions are allowed,
        // because several files may share one step of the bar.
        wrapped = wrapped || dialog.m_progress.GetPos() < previous;
        previous = dialog.m_progress.GetPos();
    }
    EXPECT_FALSE(wrapped);
    // Compared with the bar's own upper end and not with the count, since the two may differ for a
    // large count. After the last file the bar must still be exactly full.
    EXPECT_EQ(dialog.m_progress.GetPos(), dialog.m_progress.GetUpper());
    dialog.ResetProgress();
    EXPECT_EQ(dialog.m_progress.GetPos(), 0);
}

TEST_F(TidrakDialogTest, TogglingDeleteExeKeepsTheStatusAndCountsAtTheNextRun) {
    tree.Write("proj/release/App.res");
    Clean(tree.Path("proj"));
    ASSERT_EQ(Status(), "project cleaned");

    // Written after the first run, so the file is there only for the second one.
    tree.Write("proj/release/App.exe");
    Dialog().Item<QCheckBox>(1010)->click();
    EXPECT_EQ(Status(), "project cleaned");
    Clean(tree.Path("proj"));
    EXPECT_FALSE(tree.Exists("proj/release/App.exe"));
    // Without the option, a lone App.exe would leave the second run with nothing to delete and
    // bring up the "Report" box. No box means that the tick was read when the run began.
    EXPECT_TRUE(answerer.Seen().empty());
}

TEST_F(TidrakDialogTest, ARelativeDirectoryIsTakenAgainstTheCurrentDirectory) {
    tree.Write("proj/debug/a.obj");
    // The decoy: if "proj" were resolved against the directory the picker was left in, this file
    // would be deleted instead of the one above.
    tree.Write("elsewhere/proj/debug/a.obj");
    // The current directory belongs to the whole process, so it is saved here and put back before
    // the results are checked. Later tests would otherwise start in a directory that has been
    // removed.
    const std::string saved = CurrentDirectory();
    ASSERT_EQ(chdir(tree.root().c_str()), 0);
    // Browsing elsewhere first moves where the picker opens, not what "proj" means.
    answerer.Expect(Inspect(
        [](QWidget* picker) {
            // The picker opens in home, so the first click goes up to the tree's root, where
            // "elsewhere" is listed.
            ClickEntry(picker, "[..]");
            ClickEntry(picker, "[elsewhere]");
        },
        Cancel()));
    Dialog().OnBrowse();
    Clean("proj");
    ASSERT_EQ(chdir(saved.c_str()), 0);

    EXPECT_FALSE(tree.Exists("proj/debug/a.obj"));
    EXPECT_TRUE(tree.Exists("elsewhere/proj/debug/a.obj"));
}

// The picker on its own: navigation by mouse and keyboard.
class ProjectPathTest : public TidrakDialogTest {
  protected:
    // The base class is constructed first, so the tree and its home directory exist when the
    // location is set up.
    ProjectPathTest() : location(tree.Path("home")) {
        tree.MakeFolder("proj/app");
        tree.MakeFolder("proj/lib/x");
        // The hidden directory and the plain file below are there to be left out: the list of proj
        // must show neither.
        tree.MakeFolder("proj/.git");
        tree.Write("proj/README");
    }

    // Shows the picker without running it modally, so the test keeps control and can click and
    // read in turn. Remember() sets the start, and the only roots offered are "/" and the tree's
    // home.
    std::unique_ptr<CProjectPathDlg> Open(const std::string& start) {
        location.StartOfNextOpening();  // the first opening is the home directory's
        location.Remember(start);
        auto picker =
            std::make_unique<CProjectPathDlg>(location, BrowseRoots(tree.Path("home"), {}));
        picker->EnsureInitialized();
        picker->show();
        QApplication::processEvents();
        return picker;
    }

    std::vector<std::string> Entries(QWidget* picker) {
        std::vector<std::string> texts;
        ListBox* list = DirectoryList(picker);
        for (int row = 0; row < list->GetCount(); ++row) {
            texts.push_back(list->GetText(row).toStdString());
        }
        return texts;
    }

    BrowseLocation location;
};

TEST_F(ProjectPathTest, ListsParentSubdirectoriesAndRootsSorted) {
    const auto picker = Open(tree.Path("proj"));
    EXPECT_EQ(picker->windowTitle(), "Project path");
    EXPECT_EQ(PathLabel(picker.get()).toStdString(), Canonical(tree.Path("proj")));
    // The roots come first, then the parent, then the subdirectories. The tests below rely on this
    // order when they move by arrow key or by position.
    EXPECT_EQ(Entries(picker.get()),
              (std::vector<std::string>{"[-/-]", "[-~-]", "[..]", "[app]", "[lib]"}));
    EXPECT_EQ(DirectoryList(picker.get())->GetCurSel(), -1);
    // The path stays empty until the first move, although the label already shows a directory.
    // Pressing OK at once therefore hands back an empty string.
    EXPECT_EQ(picker->m_strPickedPath, "");
    EXPECT_EQ(FocusName(*picker), "1");
}

TEST_F(ProjectPathTest, EveryClickMovesAtOnce) {
    const auto picker = Open(tree.Path("proj"));
    const std::string project = Canonical(tree.Path("proj"));
    // The steps form a chain, each starting in the directory the one before it reached. "[..]" is
    // clicked twice in a row and must move both times, first from lib/x to lib and then from lib
    // to proj.
    struct Step {
        const char* entry;
        std::string directory;
    } const steps[] = {
        {"[lib]", project + "/lib"},
        {"[x]", project + "/lib/x"},
        {"[..]", project + "/lib"},
        {"[..]", project},
        {"[-~-]", Canonical(tree.Path("home"))},
        {"[-/-]", "/"},
    };
    for (const auto& step : steps) {
        ClickEntry(picker.get(), step.entry);
        EXPECT_EQ(PathLabel(picker.get()).toStdString(), step.directory) << step.entry;
        EXPECT_EQ(picker->m_strPickedPath, step.directory) << step.entry;
        EXPECT_EQ(DirectoryList(picker.get())->GetCurSel(), -1) << step.entry;
    }
    const auto atRoot = Entries(picker.get());
    EXPECT_EQ(atRoot.front(), "[-/-]");
    // The root directory has no parent, so the entry for it must be missing.
    EXPECT_EQ(std::count(atRoot.begin(), atRoot.end(), "[..]"), 0);
}

TEST_F(ProjectPathTest, ArrowKeysMoveAtEveryStepFromWhereTheUserCameFrom) {
    const auto picker = Open(tree.Path("proj/app"));
    const std::string project = Canonical(tree.Path("proj"));
    ListBox* list = DirectoryList(picker.get());
    list->setFocus();
    ClickEntry(picker.get(), "[..]");  // up to proj: the caret rests on [app], nothing selected
    ASSERT_EQ(picker->m_strPickedPath, project);
    // Each move refills the list and puts the caret on the entry for the directory just left, or
    // on "[..]" after going down. The order of the steps matters, because every key acts from the
    // caret the previous move left behind.
    struct Step {
        Qt::Key key;
        std::string directory;
    } const steps[] = {
        {Qt::Key_Down, project + "/lib"},    // the entry after [app]
        {Qt::Key_Down, project + "/lib/x"},  // the caret was on [..]; after it comes [x]
        {Qt::Key_Space, project + "/lib"},   // the entry under the caret, [..]
        {Qt::Key_Up, project},               // the caret was on [x]; before it comes [..]
    };
    for (const auto& step : steps) {
        QTest::keyClick(list, step.key);
        EXPECT_EQ(picker->m_strPickedPath, step.directory);
        EXPECT_EQ(PathLabel(picker.get()).toStdString(), step.directory);
        EXPECT_EQ(list->GetCurSel(), -1);
    }
}

// A click moves once, to the entry under the pointer when the button comes up, even when the
// pointer moves while the button is held (a hand is never quite still, and a drag may end on
// another entry).
TEST_F(ProjectPathTest, APointerMovingWhileTheButtonIsHeldMovesOnce) {
    // With these two, the list of lib has "[a]" and "[b]" in the rows where proj has "[app]" and
    // "[lib]". A second move caused by the same click would end in lib/a or lib/b, and the path
    // check would catch it.
    tree.MakeFolder("proj/lib/a");
    tree.MakeFolder("proj/lib/b");
    const std::string project = Canonical(tree.Path("proj"));
    struct Case {
        const char* pressed;
        const char* released;  // entry under the pointer as the button comes up
        QPoint nudge;          // from the centre of that entry
        std::string directory;
    } const cases[] = {
        {"[lib]", "[lib]", QPoint(1, 1), project + "/lib"},
        {"[app]", "[lib]", QPoint(0, 0), project + "/lib"},
    };
    for (const auto& c : cases) {
        const auto picker = Open(tree.Path("proj"));
        ListBox* list = DirectoryList(picker.get());
        const auto centreOf = [list](const char* entry) {
            return list->visualItemRect(list->findItems(entry, Qt::MatchExactly).front()).center();
        };
        // Both points are worked out before the press, while the list still shows the entries of
        // proj.
        const QPoint press = centreOf(c.pressed);
        const QPoint release = centreOf(c.released) + c.nudge;
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, press);
        for (const QPoint& at : {press + QPoint(1, 0), release}) {
            // In a move event no button is the cause, hence NoButton, while LeftButton says which
            // one is held down. The list therefore sees a drag and not a free pointer.
            QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &move);
        }
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, release);
        EXPECT_EQ(picker->m_strPickedPath, c.directory) << c.pressed << " " << c.released;
        EXPECT_EQ(PathLabel(picker.get()).toStdString(), c.directory) << c.pressed;
        EXPECT_EQ(list->GetCurSel(), -1) << c.pressed;
    }
}

TEST_F(ProjectPathTest, AnEntryThatVanishedLeavesThePickerWhereItWas) {
    const auto picker = Open(tree.Path("proj"));
    ClickEntry(picker.get(), "[lib]");
    // The list was filled before this, so it still offers "[x]" for a directory that is gone. The
    // click must then change neither the path nor the label, and leave nothing selected.
    std::filesystem::remove_all(tree.Path("proj/lib/x"));
    ClickEntry(picker.get(), "[x]");
    EXPECT_EQ(picker->m_strPickedPath, Canonical(tree.Path("proj/lib")));
    EXPECT_EQ(PathLabel(picker.get()).toStdString(), picker->m_strPickedPath);
    EXPECT_EQ(DirectoryList(picker.get())->GetCurSel(), -1);
}

TEST_F(ProjectPathTest, AStartThatCannotBeListedFallsBackToHome) {
    // "gone" is never created, so the remembered start cannot be opened.
    const auto picker = Open(tree.Path("gone"));
    EXPECT_EQ(PathLabel(picker.get()).toStdString(), Canonical(tree.Path("home")));
}

// The picker opened from the browse button.
TEST_F(TidrakDialogTest, OkBeforeAnyChoiceEmptiesTheField) {
    // Filled in first, so that the field visibly changes when the empty path is handed back.
    DirectoryField()->setText("/some/where");
    QString label;
    // The second function does nothing, because Enter in the first one has already pressed OK.
    answerer.Expect(Inspect(
        [&](QWidget* picker) {
            label = PathLabel(picker);
            QTest::keyClick(picker->focusWidget(), Qt::Key_Return);  // Enter presses OK
        },
        [](QWidget*) {}));
    Dialog().OnBrowse();
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].title, "Project path");
    EXPECT_EQ(label.toStdString(), Canonical(tree.Path("home")));  // the first opening
    EXPECT_EQ(DirectoryField()->text(), "");
}

TEST_F(TidrakDialogTest, OkAfterMovingHandsBackTheDirectoryShown) {
    tree.MakeFolder("home/src/app");
    answerer.Expect(Inspect(
        [](QWidget* picker) {
            ClickEntry(picker, "[src]");
            ClickEntry(picker, "[app]");
        },
        PressOk()));
    Dialog().OnBrowse();
    // Two moves were made, so the path handed back is the last directory shown and not the first
    // one clicked.
    EXPECT_EQ(DirectoryField()->text().toStdString(), Canonical(tree.Path("home/src/app")));
}

TEST_F(TidrakDialogTest, CancelKeepsTheFieldAndTheNextOpeningStartsThere) {
    tree.MakeFolder("home/src/app");
    DirectoryField()->setText("typed");
    answerer.Expect(Inspect(
        [](QWidget* picker) {
            ClickEntry(picker, "[src]");
            ClickEntry(picker, "[app]");
        },
        Cancel()));
    Dialog().OnBrowse();
    EXPECT_EQ(DirectoryField()->text(), "typed");

    QString label;
    // A second opening, only to read where it starts. Cancel discards the choice for the field but
    // not the place reached: the first picker was left in home/src/app.
    answerer.Expect(Inspect([&](QWidget* picker) { label = PathLabel(picker); }, Cancel()));
    Dialog().OnBrowse();
    EXPECT_EQ(label.toStdString(), Canonical(tree.Path("home/src/app")));
    EXPECT_EQ(DirectoryField()->text(), "typed");
}

TEST_F(TidrakDialogTest, TheNextOpeningStartsWhereTheLastRunListed) {
    tree.MakeFolder("proj/debug");
    tree.Write("proj/Release/App.res");
    // Opens the picker, notes its label, then runs the optional steps and cancels. The label is
    // read before the steps, so the result is where the picker opened and not where it was left.
    const auto openingAt = [&](std::function<void(QWidget*)> steps = {}) {
        QString label;
        answerer.Expect(Inspect(
            [&](QWidget* picker) {
                label = PathLabel(picker);
                if (steps) {
                    steps(picker);
                }
            },
            Cancel()));
        Dialog().OnBrowse();
        return label.toStdString();
    };
    EXPECT_EQ(openingAt(), Canonical(tree.Path("home")));

    // App.res is deleted, so no box appears and no answer is queued. The picker then opens in
    // proj/Release, the last directory the run listed, and the click on "[..]" leaves it in proj
    // for the check after the failed run.
    Clean(tree.Path("proj"));
    EXPECT_EQ(openingAt([](QWidget* picker) { ClickEntry(picker, "[..]"); }),
              Canonical(tree.Path("proj/Release")));

    // A run that could list nothing leaves the start where the picker left it.
    answerer.Expect(PressOk());  // the Report box
    Clean(tree.Path("missing"));
    EXPECT_EQ(openingAt(), Canonical(tree.Path("proj")));
    EXPECT_EQ(answerer.Unexpected(), 0);
}

// The project type by keyboard alone: the radio buttons have no tab stop, but they share a
// group with "E&xit", so Down from there reaches each in turn and checks it.
TEST_F(TidrakDialogTest, DownFromExitChoosesTheProjectTypeAndARunCleansByIt) {
    struct Case {
        int downs;  // presses of Down from "E&xit"
        const char* focus;
        std::string deleted;
        std::string kept;
    } const cases[] = {
        {1, "1000", "proj/debug/a.obj", "proj/top.obj"},    // "Visual C++"
        {2, "1001", "proj/Unit1.tds", "proj/debug/a.obj"},  // "Borland C++ Builder"
        {3, "1002", "proj/top.obj", "proj/debug/a.obj"},    // "C / C++"
    };
    for (const auto& c : cases) {
        TemporaryFolder project;
        for (const char* file : {"proj/debug/a.obj", "proj/top.obj", "proj/Unit1.tds"}) {
            project.Write(file);
        }
        QWidget* exit = Dialog().GetDlgItem(2);
        // Each case starts from this button again, so the number of presses counts from the same
        // place. With two presses the focus passes 1000 and stops on 1001, and the run then
        // deletes Unit1.tds.
        exit->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < c.downs; ++i) {
            QTest::keyClick(Dialog().focusWidget(), Qt::Key_Down);
        }
        EXPECT_EQ(FocusName(Dialog()), c.focus);
        // Passing over a radio button checks it, so this makes sure that the earlier ones were
        // cleared again and only the focused one is on.
        for (const int radio : {1000, 1001, 1002}) {
            EXPECT_EQ(Dialog().GetCheck(radio), radio == std::stoi(c.focus) ? 1 : 0) << radio;
        }
        Clean(project.Path("proj"));
        EXPECT_FALSE(project.Exists(c.deleted)) << c.deleted;
        EXPECT_TRUE(project.Exists(c.kept)) << c.kept;
    }
    EXPECT_TRUE(answerer.Seen().empty());
}

TEST_F(TidrakDialogTest, ArrowKeysWalkTheGroupOfExitBothWays) {
    // Starts at "E&xit" each time and records the focus after every press. The walk down has to
    // come first: it checks 1000, 1001 and 1002 in turn and leaves 1002 on, which the checks after
    // the walk up depend on.
    const auto walk = [this](Qt::Key key, int presses) {
        Dialog().GetDlgItem(2)->setFocus(Qt::TabFocusReason);
        std::vector<std::string> names;
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(Dialog().focusWidget(), key);
            names.push_back(FocusName(Dialog()));
        }
        return names;
    };
    // Down passes the group box, the bar and the labels; "Delete &EXE also" and "&About" have
    // no tab stop in the way. The directory field keeps its own arrow keys.
    EXPECT_EQ(walk(Qt::Key_Down, 6),
              (std::vector<std::string>{"1000", "1001", "1002", "1003", "1005", "1005"}));
    // Up wraps round to the group's last control, "&About", and on backwards.
    EXPECT_EQ(walk(Qt::Key_Up, 5),
              (std::vector<std::string>{"1007", "1010", "1006", "1005", "1005"}));
    EXPECT_EQ(Dialog().GetCheck(1002), 1);  // Up from "E&xit" never reached a radio button
    // From the first radio button, Up goes back to "E&xit" and checks nothing.
    Dialog().GetDlgItem(1000)->setFocus(Qt::OtherFocusReason);
    // Setting the focus by code does not check the button, so 1002 must still be on after the key
    // as well.
    QTest::keyClick(Dialog().GetDlgItem(1000), Qt::Key_Up);
    EXPECT_EQ(FocusName(Dialog()), "2");
    EXPECT_EQ(Dialog().GetCheck(1002), 1);
}

TEST_F(TidrakDialogTest, ScreenReadersHearWhatTheScreenShows) {
    using velmora::ui::testing::AccessibleDescription;
    // The expected names are the captions without the "&" that marks the shortcut letter, so
    // "E&xit" is "Exit". The bar, the field and the browse button need names too, as they show no
    // caption.
    velmora::ui::testing::ExpectAccessibleNames(Dialog(),
                                                {{2, "Exit"},
                                                 {1000, "Visual C++"},
                                                 {1001, "Borland C++ Builder"},
                                                 {1002, "C / C++"},
                                                 {1003, "Clean"},
                                                 {1004, "Progress"},
                                                 {1005, "Project directory"},
                                                 {1006, "Browse for the project directory"},
                                                 {1010, "Delete EXE also"},
                                                 {1007, "About"}});
    EXPECT_EQ(AccessibleDescription(Dialog().GetDlgItem(1011)), "Status of the cleaning run");
    // Made by the main dialog but neither shown nor run, as names and descriptions can be read
    // without that.
    const auto picker = Dialog().CreateProjectPathDlg();
    velmora::ui::testing::ExpectAccessibleNames(*picker,
                                                {{1, "OK"}, {2, "Cancel"}, {1007, "Directories"}});
    EXPECT_EQ(AccessibleDescription(picker->GetDlgItem(1008)), "The directory listed");
}

}  // namespace
}  // namespace tidrak
