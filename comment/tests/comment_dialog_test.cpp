// Comment's dialog offscreen: its controls, the browse buttons and their file dialogs, and what
// "&Strip" does with the paths, the append option, the bar and the message boxes.
#include "comment_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "comment/scanners.h"
#include "velmora/testing/temporary_folder.h"
#include "velmora/ui/testing/accessible_text.h"
#include "velmora/ui/testing/modal_answerer.h"

// Readable QString values in failure messages.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using velmora::testing::Exists;
using velmora::testing::ReadFile;
using velmora::testing::TemporaryFolder;
using velmora::ui::testing::Answer;
using velmora::ui::testing::Cancel;
using velmora::ui::testing::ChooseFile;
using velmora::ui::testing::Inspect;
using velmora::ui::testing::ModalAnswerer;
using velmora::ui::testing::PressOk;

// The conversion reads the bytes as UTF-8.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Makes a folder current for one test, as the file dialogs open in the current folder.
class CurrentFolder {
  public:
    // The old folder is saved by the initialiser, before the body changes it. The current folder
    // belongs to the whole process, so without the restoring destructor later tests would run in
    // this one.
    explicit CurrentFolder(const std::string& path) : saved_(QDir::currentPath()) {
        QDir::setCurrent(Q(path));
    }
    // An instance is a local of the test body and is destroyed before the fixture's members, so
    // the process has left the temporary folder by the time that member goes.
    ~CurrentFolder() { QDir::setCurrent(saved_); }

  private:
    QString saved_;
};

// The names a file dialog lists (enabled entries only), once its folder has been read.
QStringList ListedNames(QFileDialog* dialog, const QStringList& expected) {
    // Looks the view up by the object name it has in Qt's own widget dialog; a native file dialog
    // would have no such child, and the failure below would say so.
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (!view) {
        ADD_FAILURE() << "the file dialog has no list view";
        return {};
    }
    QStringList names;
    QElapsedTimer clock;
    clock.start();
    // The file system model fills in the background, so the list is polled: each round lets events
    // run for 10 ms and reads the rows afresh. It ends when the names match or after about 3
    // seconds, and returns the last list seen, so a mismatch shows the real names in the caller's
    // failure message.
    do {
        QTest::qWait(10);
        // Without this, each round would add its rows to those of the round before and the lists
        // could never match.
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
            const QModelIndex index = view->model()->index(row, 0, root);
            if (view->model()->flags(index) & Qt::ItemIsEnabled) {
                names << index.data().toString();
            }
        }
        // The default sort is case sensitive, so capitals come before small letters and an
        // expected list must be given that way: "CLASS.CLS", "a.cls", "bcls".
        names.sort();
    } while (names != expected && clock.elapsed() < 3000);
    return names;
}

// Gives each test its own folder, dialog and answerer. Members are destroyed in reverse order, so
// the answerer goes first, then the dialog, and the folder last.
class CommentDialogTest : public ::testing::Test {
  protected:
    // Tests read and fill the controls without showing the dialog, so its initialisation is asked
    // for here and does not wait for show().
    void SetUp() override { dialog.EnsureInitialized(); }

    // Controls go by their template numbers; 1000 is the source edit and 1002 the destination
    // edit.
    QLineEdit* Edit(int number) const { return dialog.Item<QLineEdit>(number); }
    // Fills the two edits as a user would. The dialog's own path members stay as they are until
    // OnStrip copies the edits into them.
    void Type(const std::string& source, const std::string& destination) const {
        Edit(1000)->setText(Q(source));
        Edit(1002)->setText(Q(destination));
    }

    TemporaryFolder folder;
    CCommentDlg dialog;
    ModalAnswerer answerer;
};

TEST_F(CommentDialogTest, OpensOnItsTemplate) {
    EXPECT_EQ(dialog.windowTitle(), "Comment");
    QStringList labels;
    // The labels are looked up by their text, and in any order, so the test does not depend on
    // numbers for them.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        labels << label->text();
    }
    EXPECT_TRUE(labels.contains("Source file(s) : "));
    EXPECT_TRUE(labels.contains("Destination file : "));
    EXPECT_TRUE(labels.contains("Progress : "));
    EXPECT_EQ(dialog.Item<QCheckBox>(1004)->text(), "&Append to file");
    EXPECT_EQ(dialog.Item<QPushButton>(2)->text(), "E&xit");
    auto* strip = dialog.Item<QPushButton>(1006);
    EXPECT_EQ(strip->text(), "&Strip");
    EXPECT_TRUE(strip->isDefault());
    // The buttons carry a picture and no text, so the icon is the one thing that can be checked on
    // their face. The null check uses ASSERT because the pointers are followed right after it.
    for (QPushButton* browse : {dialog.m_btnSource, dialog.m_btnDestination}) {
        ASSERT_NE(browse, nullptr);
        EXPECT_TRUE(browse->text().isEmpty());
        EXPECT_FALSE(browse->icon().isNull()) << "the folder picture";
    }
    EXPECT_EQ(dialog.m_btnSource, dialog.GetDlgItem(1001));
    // m_progress wraps a widget; this makes sure that it is attached to control 1005 and not to
    // some other bar.
    EXPECT_EQ(dialog.m_progress.Widget(), dialog.GetDlgItem(1005));
    EXPECT_EQ(dialog.GetCheck(1004), 0);

    // A widget gets the focus only in a shown, active window, and the activation arrives as an
    // event, so both the show and the event round are needed before the focus is read.
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(2)) << "the first tab stop: Exit";
    dialog.hide();
}

TEST_F(CommentDialogTest, TabFollowsTheTemplateOrder) {
    dialog.show();
    QApplication::processEvents();
    QList<int> visited;
    // The focus is recorded before each key press, so the list starts with the control that has
    // the focus on opening, and the seventh press only leaves the last one. Control 1005, the bar,
    // is no tab stop and is missing from the expected order.
    for (int press = 0; press < 7; ++press) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // The object name of a control is its template number written as text.
        visited << focus->objectName().toInt();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    dialog.hide();

    EXPECT_EQ(visited, (QList<int>{2, 1000, 1001, 1002, 1003, 1004, 1006}));
}

TEST_F(CommentDialogTest, BrowsingForTheSourceKeepsTheTickAndTheTypedDestination) {
    const auto source = folder.Write("test.c", "/* x */");
    CurrentFolder current(folder.root());
    dialog.SetCheck(1004, 1);
    Edit(1002)->setText("typed.txt");
    // The answer has to be queued before the call, as OnBrowseSource does not return until its
    // modal dialog has been closed.
    answerer.Expect(ChooseFile(Q(source)));

    dialog.OnBrowseSource();

    // ASSERT, as the next line reads the first element.
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].title, "Open");
    EXPECT_EQ(Edit(1000)->text(), Q(source));
    EXPECT_EQ(dialog.GetCheck(1004), 1);
    EXPECT_EQ(Edit(1002)->text(), "typed.txt");
    EXPECT_EQ(dialog.m_szSource, "") << "only the strip copies the paths";
}

TEST_F(CommentDialogTest, CancelledBrowseChangesNothing) {
    Type("typed.c", "out.txt");
    // One answer for each of the two dialogs opened below; the count of two afterwards shows that
    // both really came up, so the unchanged texts are due to the cancelling.
    answerer.Expect(Cancel());
    answerer.Expect(Cancel());

    dialog.OnBrowseSource();
    dialog.OnBrowseDestination();

    EXPECT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(Edit(1000)->text(), "typed.c");
    EXPECT_EQ(Edit(1002)->text(), "out.txt");
}

TEST_F(CommentDialogTest, SourceFiltersMatchIgnoringCase) {
    // The names mix small and capital extensions with files that a filter must leave out. "bcls"
    // has no dot on purpose: it fits the pattern *CLS but not *.cls. "note.txt" fits none of the
    // six filters.
    for (const char* name : {"upper.C", "lower.c", "a.cls", "bcls", "CLASS.CLS", "note.txt",
                             "head.H", "m.mod", "f.frm", "p.cpp"}) {
        folder.Write(name, "");
    }
    CurrentFolder current(folder.root());
    // The checks run while the file dialog is open, and Cancel then closes it, so OnBrowseSource
    // can return.
    answerer.Expect(Inspect(
        [](QWidget* modal) {
            auto* fileDialog = qobject_cast<QFileDialog*>(modal);
            // Inside a lambda, ASSERT leaves the lambda and not the test, so the cancelling and
            // the final count still follow.
            ASSERT_NE(fileDialog, nullptr);
            EXPECT_EQ(fileDialog->acceptMode(), QFileDialog::AcceptOpen);
            EXPECT_EQ(fileDialog->fileMode(), QFileDialog::ExistingFile);
            const QStringList filters = {
                "C/C++ header file (*.h) (*.H)",       "C code file (*.c) (*.C)",
                "C++ code file (*.cpp) (*.CPP)",       "Visual Basic file (*.frm) (*.FRM)",
                "Visual Basic module (*.mod) (*.MOD)", "Visula Basic class (*.cls) (*CLS)"};
            EXPECT_EQ(fileDialog->nameFilters(), filters);
            EXPECT_EQ(fileDialog->selectedNameFilter(), "C/C++ header file (*.h)")
                << "the first entry, shown without its patterns";
            auto* types = fileDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            EXPECT_EQ(types->itemText(5), "Visula Basic class (*.cls)") << "texts as they stand";
            EXPECT_EQ(ListedNames(fileDialog, {"head.H"}), QStringList{"head.H"});
            // Selecting a filter makes the open dialog list its folder again, which is why
            // ListedNames has to wait for the expected names. The small pattern *.c also finds
            // "upper.C".
            fileDialog->selectNameFilter(filters[1]);
            EXPECT_EQ(ListedNames(fileDialog, {"lower.c", "upper.C"}),
                      (QStringList{"lower.c", "upper.C"}));
            // The last filter has a second pattern without the dot, *CLS, and so lists "bcls" next
            // to the two names with a real extension.
            fileDialog->selectNameFilter(filters[5]);
            EXPECT_EQ(ListedNames(fileDialog, {"CLASS.CLS", "a.cls", "bcls"}),
                      (QStringList{"CLASS.CLS", "a.cls", "bcls"}));
        },
        Cancel()));

    dialog.OnBrowseSource();

    EXPECT_EQ(answerer.Seen().size(), 1u);
}

TEST_F(CommentDialogTest, DestinationDialogSavesOverAnExistingFileWithoutAsking) {
    const auto destination = folder.Write("old.txt", "old");
    // A name without a dot, to show that the "All files" entry works through the pattern * and not
    // through *.*, which would miss it.
    folder.Write("notes", "");
    CurrentFolder current(folder.root());
    Edit(1000)->setText("typed.c");
    // Inspect first runs the checks, then hands over to ChooseFile, which accepts the existing
    // file.
    answerer.Expect(Inspect(
        [](QWidget* modal) {
            auto* fileDialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(fileDialog, nullptr);
            EXPECT_EQ(fileDialog->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_TRUE(fileDialog->testOption(QFileDialog::DontConfirmOverwrite));
            EXPECT_EQ(fileDialog->fileMode(), QFileDialog::ExistingFile) << "must exist";
            const QStringList filters = {"Text files(*.txt) (*.TXT)", "All files(*.*) (*)"};
            EXPECT_EQ(fileDialog->nameFilters(), filters);
            fileDialog->selectNameFilter(filters[1]);
            EXPECT_EQ(ListedNames(fileDialog, {"notes", "old.txt"}),
                      (QStringList{"notes", "old.txt"}))
                << "all files, with a dot or without";
        },
        ChooseFile(Q(destination))));

    dialog.OnBrowseDestination();

    // A question about overwriting would be a second modal window and raise this count.
    ASSERT_EQ(answerer.Seen().size(), 1u) << "no overwrite question";
    EXPECT_EQ(Edit(1002)->text(), Q(destination));
    EXPECT_EQ(Edit(1000)->text(), "typed.c");
    EXPECT_EQ(ReadFile(destination), "old") << "choosing writes nothing";
}

TEST_F(CommentDialogTest, AppendingShowsTheNoticeAtEveryStrip) {
    const auto source = folder.Write("a.c", "/* x */");
    const auto destination = folder.Write("out.txt", "old");
    Type(source, destination);
    dialog.SetCheck(1004, 1);
    // Written by the lambda through its reference and so read after the strips. The second box
    // overwrites the value of the first, which means that the check below sees the owner of the
    // last one.
    QWidget* owner = nullptr;
    // One queued answer for each strip, as the notice comes up again on the second press.
    for (int press = 0; press < 2; ++press) {
        answerer.Expect(Inspect([&owner](QWidget* box) { owner = box->parentWidget(); }));
    }

    dialog.OnStrip();
    dialog.OnStrip();

    ASSERT_EQ(answerer.Seen().size(), 2u);
    for (const auto& seen : answerer.Seen()) {
        EXPECT_EQ(seen.text, "APPEND !");
        EXPECT_EQ(seen.title, "");
        EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
        EXPECT_EQ(seen.buttons, QStringList{"OK"});
    }
    EXPECT_EQ(owner, &dialog) << "the notice belongs to the dialog";
    EXPECT_EQ(ReadFile(destination), "old x */  \r\n x */  \r\n");
    EXPECT_EQ(answerer.Unexpected(), 0);
}

TEST_F(CommentDialogTest, ReplacingSaysNothing) {
    const auto source = folder.Write("a.cpp", "int a; // one\n/* two */");
    const auto destination = folder.Write("out.txt", "old");
    Type(source, destination);

    // Stripping twice must leave the text of one run, since each run replaces what the last one
    // wrote.
    dialog.OnStrip();
    dialog.OnStrip();

    EXPECT_TRUE(answerer.Seen().empty());
    // The line comment keeps its slashes, while the block comment loses both marks and ends in two
    // blanks after its own text. Code in front of a comment, "int a; ", is dropped.
    EXPECT_EQ(ReadFile(destination), "// one\r\n two   \r\n");
    // The strip is what copies the edits into the members; browsing leaves them empty.
    EXPECT_EQ(dialog.m_szSource, source);
    EXPECT_EQ(dialog.m_szDestination, destination);
}

// A scan sets the range to 0 to 100, the step to 10 and the position to 0, then steps once for
// each tenth of the file size in characters and once at the end. Under 10 bytes, each character is
// a step: "abcde" gives 5 + 1 steps and stops at 60.
TEST_F(CommentDialogTest, BarKeepsWhereTheScanLeftIt) {
    struct Case {
        std::string source;
        int position;
    };
    std::string lines;  // 1000 bytes, 900 characters: nine steps of 100 in the loop
    for (int line = 0; line < 100; ++line) {
        lines += "12345678\r\n";
    }
    // The last two sources both have 1000 bytes, so a step is due after 100 characters. The plain
    // one reaches 10 + 1 steps and wraps to 0; in the other, CR LF counts as one character, so 900
    // characters give 9 + 1 steps and the bar stops at 100.
    const Case cases[] = {
        {"", 10},                     // the final step only
        {"abcde", 60},                // a step per character, then the final one
        {std::string(1000, 'x'), 0},  // the eleventh step passes 100 and starts again
        {lines, 100},
    };
    for (const auto& c : cases) {
        const auto source = folder.Write("a.c", c.source);
        Type(source, folder.Path("out.txt"));

        dialog.OnStrip();

        EXPECT_EQ(dialog.m_progress.GetPos(), c.position) << c.source.size() << " bytes";
        // Reads the widget itself as well, so that the wrapper and the bar on screen cannot
        // disagree.
        EXPECT_EQ(dialog.Item<QProgressBar>(1005)->value(), c.position);
    }
}

TEST_F(CommentDialogTest, ExtensionPicksTheScannerOrNothing) {
    struct Case {
        const char* name;
        bool scanned;
    };
    const Case cases[] = {{"page.htm", true}, {"PAGE.HTM", true}, {"page.html", false},
                          {"a.h", false},     {"a.mod", false},   {"", false}};
    for (const auto& c : cases) {
        // The empty name stands for an empty source edit; there is no file to write for it, so the
        // path is left empty too.
        const std::string source = *c.name ? folder.Write(c.name, "<!x>") : std::string();
        const auto destination = folder.Path("out.txt");
        // The file of the previous case must be gone, or Exists below would report that one.
        std::filesystem::remove(destination);
        Type(source, destination);
        // 30 is a mark that tells whether a scan ran. A scan starts again from 0 and, with 4
        // characters, makes 4 + 1 steps of 10 and stops at 50; without a scanner the bar is not
        // touched and stays at 30.
        dialog.m_progress.SetPos(30);

        dialog.OnStrip();

        EXPECT_EQ(Exists(destination), c.scanned) << c.name;
        EXPECT_EQ(dialog.m_progress.GetPos(), c.scanned ? 50 : 30) << c.name;  // 4 characters
    }
    // The dialog ignores a source without a scanner silently; not even the empty path brings up a
    // box.
    EXPECT_TRUE(answerer.Seen().empty());
}

TEST_F(CommentDialogTest, FailuresComeAsInformationBoxes) {
    const auto source = folder.Write("a.frm", "' x\n");
    struct Case {
        std::string source;
        std::string destination;
        const char* text;
    };
    // One case for each refusal: the source cannot be opened, the destination cannot be opened,
    // and both paths name one file. The last uses the real source as destination, so its content
    // is checked at the end.
    const Case cases[] = {
        {folder.Path("missing.frm"), folder.Path("out.txt"), comment::kSourceNotOpenedText},
        {source, "", comment::kDestinationNotOpenedText},
        {source, source, comment::kSameFileText},
    };
    for (const auto& c : cases) {
        Type(c.source, c.destination);
        answerer.Expect(PressOk());

        dialog.OnStrip();

        ASSERT_FALSE(answerer.Seen().empty());
        // The newest box is the last element, as the answerer is shared by the three cases. The
        // check above keeps back() from being called on an empty list.
        const auto& seen = answerer.Seen().back();
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(seen.title, "Error");
        EXPECT_EQ(seen.icon, QMessageBox::Information);
    }
    EXPECT_EQ(answerer.Seen().size(), 3u);
    EXPECT_EQ(ReadFile(source), "' x\n");
    EXPECT_FALSE(Exists(folder.Path("out.txt")));
}

TEST_F(CommentDialogTest, EnterInAnEditOrOnTheCheckBoxStripsAndEscapeCloses) {
    const auto source = folder.Write("a.c", "/* x */");
    const auto destination = folder.Path("out.txt");
    Type(source, destination);
    dialog.show();
    QApplication::processEvents();
    for (int number : {1000, 1002}) {
        // Removed before each key press, so that the text read afterwards must come from this
        // press and not from an earlier one.
        std::filesystem::remove(destination);
        Edit(number)->setFocus();
        QTest::keyClick(Edit(number), Qt::Key_Return);
        EXPECT_EQ(ReadFile(destination), " x   \r\n") << "Enter in edit " << number;
    }
    std::filesystem::remove(destination);
    dialog.GetDlgItem(1004)->setFocus();
    // On the check box, Enter must act as the default button does and leave the tick alone; a tick
    // would also turn the next strip into an appending one.
    QTest::keyClick(dialog.GetDlgItem(1004), Qt::Key_Return);
    EXPECT_EQ(ReadFile(destination), " x   \r\n") << "Enter on the check box";
    EXPECT_EQ(dialog.GetCheck(1004), 0) << "Enter does not tick it";
    EXPECT_TRUE(dialog.isVisible());

    QTest::keyClick(Edit(1000), Qt::Key_Escape);

    EXPECT_FALSE(dialog.isVisible());
    // Escape ends the dialog with 2, the number of its Exit button.
    EXPECT_EQ(dialog.result(), 2);
}

// The expected names are the visible texts without the "&" of the shortcut and the " : " of the
// labels. The two browse buttons show only a picture, so their names have to be given separately
// and say what is browsed for.
TEST_F(CommentDialogTest, EveryControlIsNamedAsTheScreenShowsIt) {
    velmora::ui::testing::ExpectAccessibleNames(dialog, {{2, "Exit"},
                                                         {1000, "Source file(s)"},
                                                         {1001, "Browse for the source file(s)"},
                                                         {1002, "Destination file"},
                                                         {1003, "Browse for the destination file"},
                                                         {1004, "Append to file"},
                                                         {1005, "Progress"},
                                                         {1006, "Strip"}});
}

}  // namespace
