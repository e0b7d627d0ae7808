// Murkel's two dialogs on the offscreen platform: what the user sees and gets for every route,
// with the modal boxes answered from a timer and real files in a temporary folder.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <set>

#include "key_dialog.h"
#include "murkel/key_cipher.h"
#include "murkel/messages.h"
#include "murkel_dialog.h"
#include "velmora/testing/temporary_folder.h"
#include "velmora/ui/testing/accessible_text.h"
#include "velmora/ui/testing/modal_answerer.h"
#include "xored.h"

namespace {

using murkel::testing::Xored;
using ::testing::ElementsAre;
using velmora::testing::Exists;
using velmora::testing::ReadFile;
using velmora::testing::TemporaryFolder;
using velmora::testing::WriteFile;
using velmora::ui::testing::Answer;
using velmora::ui::testing::Cancel;
using velmora::ui::testing::ChooseFile;
using velmora::ui::testing::Inspect;
using velmora::ui::testing::ModalAnswerer;
using velmora::ui::testing::PressOk;

// Controls carry their number as object name. A number without a line edit gives null, which the
// callers use unchecked, so a wrong number ends in a crash and not in a failed expectation.
QLineEdit* EditOf(QWidget* dialog, int number) {
    return dialog->findChild<QLineEdit*>(QString::number(number));
}

// Enters text into an edit as typing does (beyond ASCII, as an input method would).
void Type(QLineEdit* edit, const QString& text) {
    // The loop goes by UTF-16 units, so a character beyond the basic plane would arrive as two
    // separate halves.
    for (const QChar character : text) {
        if (character.unicode() < 0x80) {
            QTest::keyClicks(edit, QString(character));
        } else {
            // The insertion sends no key event, but QLineEdit still applies its maximum length and
            // puts the text at the cursor.
            edit->insert(QString(character));
        }
    }
}

// Types the key (and the confirmation) into an open key dialog, then presses OK.
Answer TypeKey(const QString& key, const QString& confirmation = QString()) {
    // The lambda copies both strings because it runs only later, when the dialog is open and the
    // caller's temporaries are gone. A null confirmation repeats the key; an empty but non-null
    // one, as in TypeKey("key", ""), really leaves the second edit empty.
    return Inspect([key, confirmation](QWidget* dialog) {
        Type(EditOf(dialog, 1006), key);
        Type(EditOf(dialog, 1007), confirmation.isNull() ? key : confirmation);
    });
}

// Gives every test its own folder and main dialog. The dialog is initialised but not shown, which
// is enough for the tests that call its handlers directly; tests about focus or keys show it
// themselves.
class MurkelDialogTest : public ::testing::Test {
  protected:
    MurkelDialogTest() { dialog.EnsureInitialized(); }

    // Fills only the edits, as a user would, and leaves the dialog's own path members to its
    // handlers.
    void SetPaths(const std::string& source, const std::string& destination) {
        EditOf(&dialog, 1000)->setText(QString::fromStdString(source));
        EditOf(&dialog, 1002)->setText(QString::fromStdString(destination));
    }

    TemporaryFolder folder;
    CMurkelDlg dialog;
};

TEST_F(MurkelDialogTest, OpensWithTheFocusOnExitAndEncryptAsDefault) {
    dialog.show();
    dialog.activateWindow();
    // Focus changes take full effect only in an active window, so the checks below have to wait
    // for the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* exitButton = dialog.findChild<QPushButton*>("2");
    auto* encrypt = dialog.findChild<QPushButton*>("1004");
    ASSERT_NE(exitButton, nullptr);
    ASSERT_NE(encrypt, nullptr);
    EXPECT_EQ(dialog.focusWidget(), exitButton);
    // The ampersand marks the mnemonic letter: Alt+X presses this button.
    EXPECT_EQ(exitButton->text(), "E&xit");
    // A focused push button takes the default's part; away from the buttons it is Encrypt.
    EditOf(&dialog, 1002)->setFocus();
    EXPECT_TRUE(encrypt->isDefault());
    EXPECT_EQ(dialog.findChild<QPushButton*>("1006")->text(), "&Decrypt");
    // These are the two browse buttons, one beside each path edit. They have an icon to show, so a
    // picture that failed to load would leave them without a hint of their purpose.
    for (const int browse : {1001, 1003}) {
        EXPECT_FALSE(dialog.findChild<QPushButton*>(QString::number(browse))->icon().isNull())
            << "browse button " << browse << " shows the folder picture";
    }
    EXPECT_EQ(dialog.m_progress.GetPos(), 0);
    EXPECT_EQ(dialog.windowTitle(), "Murkel");
}

TEST_F(MurkelDialogTest, EnterInAnEditStartsEncrypt) {
    ModalAnswerer answerer;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* source = EditOf(&dialog, 1000);
    source->setFocus();
    // The answer is queued before the key press because keyClick does not return until the modal
    // dialog it opens has been closed.
    answerer.Expect(Cancel());
    QTest::keyClick(source, Qt::Key_Return);
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].className, "CKeyDlg");
    EXPECT_EQ(answerer.Seen()[0].title, "Murkel key");
}

// Both directions, every result: the message (or none) and what is on disk afterwards.
TEST_F(MurkelDialogTest, ReportsEveryResultInBothDirections) {
    // A null source means that no file is written, while "" writes an empty one. An empty source
    // makes TransformFile return 0, and for that result the dialog is expected to stay silent
    // although the destination is still produced. An empty destination leaves both edits blank.
    const struct {
        const char* what;
        bool encrypt;
        const char* source;  // content; null: no source file
        const char* destination;
        const char* text;  // null: no message
        const char* title;
    } cases[] = {
        {"encrypted", true, "plain text\r\n", "out", murkel::kEncryptedText, "Murkel"},
        {"decrypted", false, "plain text\r\n", "out", murkel::kDecryptedText, "Murkel"},
        {"empty source, encrypting", true, "", "out", nullptr, nullptr},
        {"empty source, decrypting", false, "", "out", nullptr, nullptr},
        {"no source, encrypting", true, nullptr, "out", murkel::kSourceNotOpenedText, "ERROR"},
        {"no source, decrypting", false, nullptr, "out", murkel::kSourceNotOpenedText, "ERROR"},
        {"no folder, encrypting", true, "text", "none/out", murkel::kDestinationNotOpenedText,
         "ERROR"},
        {"no folder, decrypting", false, "text", "none/out", murkel::kDestinationNotOpenedText,
         "ERROR"},
        {"empty paths", true, nullptr, "", murkel::kSourceNotOpenedText, "ERROR"},
    };
    for (const auto& c : cases) {
        // The row's index makes its file names unique, so nothing left by an earlier row can
        // satisfy or spoil a check. Row 6 gets the destination "case6none/out", whose folder does
        // not exist.
        const std::string name = std::string("case") + std::to_string(&c - cases);
        const auto source = folder.Path(name + ".src");
        if (c.source != nullptr) {
            WriteFile(source, c.source);
        }
        const auto destination = *c.destination ? folder.Path(name + c.destination) : "";
        SetPaths(*c.destination ? source : "", destination);
        ModalAnswerer answers;
        // When decrypting, the confirmation stays empty and so differs from the key; a comparison
        // made in that direction too would bring up a warning that nobody expects.
        answers.Expect(c.encrypt ? TypeKey("key") : TypeKey("key", ""));
        if (c.text != nullptr) {
            answers.Expect(PressOk());
        }

        // The handler returns only after its modal boxes are answered, so everything it did can be
        // checked right below.
        c.encrypt ? dialog.OnEncrypt() : dialog.OnDecrypt();

        // This has to be an ASSERT, since the checks below index the second entry. One modal is
        // the key dialog alone, two are the key dialog and the message.
        ASSERT_EQ(answers.Seen().size(), c.text != nullptr ? 2u : 1u) << c.what;
        EXPECT_EQ(answers.Unexpected(), 0) << c.what;
        if (c.text != nullptr) {
            EXPECT_EQ(answers.Seen()[1].className, "QMessageBox") << c.what;
            EXPECT_EQ(answers.Seen()[1].text, c.text) << c.what;
            EXPECT_EQ(answers.Seen()[1].title, c.title) << c.what;
            EXPECT_EQ(answers.Seen()[1].icon, QMessageBox::Information) << c.what;
            EXPECT_THAT(answers.Seen()[1].buttons, ElementsAre("OK")) << c.what;
        }
        // A row without a title counts as a success, which covers the silent empty sources.
        // Successful rows must name a source, because its content is what the expected bytes are
        // made from.
        const bool failed = c.title != nullptr && std::string(c.title) == "ERROR";
        if (!failed) {
            EXPECT_EQ(ReadFile(destination), Xored(c.source, murkel::KeyByte("key"))) << c.what;
        } else if (!destination.empty()) {
            // A failed run must not leave even an empty destination behind. The row with empty
            // paths has no name to look for and is left out.
            EXPECT_FALSE(Exists(destination)) << c.what;
        }
        EXPECT_EQ(dialog.m_progress.GetPos(), 0) << c.what;
        // The dialog holds the source path in two members, and they must agree after every run,
        // failed ones included.
        EXPECT_EQ(dialog.m_szSource, dialog.m_strSource) << c.what;
    }
}

TEST_F(MurkelDialogTest, CancelledKeyDialogTransformsNothingAndResetsTheBar) {
    ModalAnswerer answerer;
    WriteFile(folder.Path("source"), "text");
    SetPaths(folder.Path("source"), folder.Path("out"));
    for (const bool encrypt : {true, false}) {
        // The bar starts away from zero, otherwise a handler that forgot to reset it would pass as
        // well.
        dialog.m_progress.SetPos(50);
        // A key is typed before the dialog is cancelled, so an entered key alone must not be
        // enough to start the transform.
        answerer.Expect(
            Inspect([](QWidget* key) { QTest::keyClicks(EditOf(key, 1006), "k"); }, Cancel()));
        encrypt ? dialog.OnEncrypt() : dialog.OnDecrypt();
        EXPECT_EQ(dialog.m_progress.GetPos(), 0);
        // The position kept by the wrapper and the value shown by the Qt widget are checked
        // separately, since one could be reset without the other.
        EXPECT_EQ(dialog.m_progress.Widget()->value(), 0);
    }
    EXPECT_FALSE(Exists(folder.Path("out")));
    EXPECT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Unexpected(), 0);
}

TEST_F(MurkelDialogTest, EveryPressOpensANewEmptyKeyDialog) {
    ModalAnswerer answerer;
    WriteFile(folder.Path("source"), "text");
    SetPaths(folder.Path("source"), folder.Path("out"));
    answerer.Expect(TypeKey("first"));
    answerer.Expect(PressOk());  // the success message
    std::vector<QString> openedWith;
    // The second press is only looked at and then cancelled. Capturing openedWith by reference
    // works because it outlives both calls of OnEncrypt. Had no second dialog come up, the vector
    // would stay empty and fail the match against two empty strings.
    answerer.Expect(Inspect(
        [&](QWidget* key) {
            openedWith = {EditOf(key, 1006)->text(), EditOf(key, 1007)->text()};
        },
        Cancel()));
    dialog.OnEncrypt();
    dialog.OnEncrypt();
    EXPECT_THAT(openedWith, ElementsAre("", ""));
    EXPECT_EQ(answerer.Unexpected(), 0);
}

// A 10 MiB source into a FIFO that this thread drains slowly: while the transform runs, the
// user interface thread keeps running its timers and sees the bar move, step by step.
TEST_F(MurkelDialogTest, BarMovesWhileTheTransformRuns) {
    ModalAnswerer answerer;
    // The size is far beyond what a pipe holds, so the writer has to wait for the drain again and
    // again. With 10 MiB one step of the bar is 1 MiB, which is four pieces of 256 KiB.
    WriteFile(folder.Path("source"), std::string(std::size_t{10} << 20, 'm'));
    const auto fifo = folder.Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer that starts only later in this same
    // thread. It also keeps the reads in the timer from blocking the user interface. With the
    // reader in place, the transform can open its end at once.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    SetPaths(folder.Path("source"), fifo);

    std::set<int> positionsSeen;
    std::size_t received = 0;
    QTimer drain;
    QObject::connect(&drain, &QTimer::timeout, [&] {
        // The timer runs on the user interface thread, so each sample proves that its event loop
        // is alive. If OnEncrypt blocked that loop, nobody would empty the FIFO and the transform
        // could not finish.
        positionsSeen.insert(dialog.m_progress.Widget()->value());
        std::string buffer(std::size_t{64} * 1024, '\0');
        const auto count = ::read(reader, buffer.data(), buffer.size());
        // Before the writer has opened the FIFO the read gives 0, and with nothing waiting it
        // gives -1; both add nothing.
        received += count > 0 ? static_cast<std::size_t>(count) : 0;
    });
    drain.start(1);
    answerer.Expect(TypeKey("key"));
    answerer.Expect(PressOk());

    dialog.OnEncrypt();

    drain.stop();
    ::close(reader);
    EXPECT_EQ(received, std::size_t{10} << 20);
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[1].text, murkel::kEncryptedText);
    // Zero is the bar's resting position before and after the run, so it says nothing about
    // movement.
    positionsSeen.erase(0);
    // The bar takes ten steps, but the timer only samples it and may miss some, hence the lower
    // bound of three.
    EXPECT_GE(positionsSeen.size(), 3u) << "the bar was seen at too few positions";
    EXPECT_EQ(dialog.m_progress.GetPos(), 0);
}

// The answer to an Open or Save As dialog: checks how it was set up, then picks `path`.
Answer CheckAndChoose(QFileDialog::AcceptMode mode, const QString& path) {
    return Inspect(
        [mode](QWidget* modal) {
            // The cast gives null for any other modal. The ASSERT then leaves only this lambda,
            // not the test that queued the answer.
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(chooser, nullptr);
            const bool opening = mode == QFileDialog::AcceptOpen;
            EXPECT_EQ(chooser->acceptMode(), mode);
            EXPECT_EQ(chooser->fileMode(),
                      opening ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
            // Opening keeps Qt's default, while saving switches the overwrite question off, so
            // picking an existing destination brings up no further box.
            EXPECT_EQ(chooser->testOption(QFileDialog::DontConfirmOverwrite), !opening);
            EXPECT_EQ(chooser->nameFilters(), QStringList({"Executable files (*.EXE)",
                                                           "Text files (*.TXT)", "All files (*)"}));
            // The first filter, the one for executables, must be the one selected at opening.
            EXPECT_EQ(chooser->selectedNameFilter(), chooser->nameFilters().front());
        },
        ChooseFile(path));
}

TEST_F(MurkelDialogTest, BrowsingReplacesOneEditAndKeepsWhatWasTypedInTheOther) {
    ModalAnswerer answerer;
    // The source has to exist because the Open dialog accepts existing files only; the name for
    // saving is deliberately not created.
    WriteFile(folder.Path("App.EXE"), "program");
    const QString picked = QString::fromStdString(folder.Path("App.EXE"));
    const QString saved = QString::fromStdString(folder.Path("new-file.bin"));

    // Neither text is a real path. They only have to be recognisable, so that an edit overwritten
    // by mistake stands out.
    SetPaths("typed source", "typed destination");
    answerer.Expect(CheckAndChoose(QFileDialog::AcceptOpen, picked));
    dialog.OnBrowseSource();
    EXPECT_EQ(EditOf(&dialog, 1000)->text(), picked);
    EXPECT_EQ(EditOf(&dialog, 1002)->text(), "typed destination");
    EXPECT_EQ(dialog.m_szSource, picked.toStdString());

    // The source edit now differs from the path stored by the first browse. A handler that wrote
    // its stored members back into both edits would bring the old path back here.
    EditOf(&dialog, 1000)->setText("typed again");
    answerer.Expect(CheckAndChoose(QFileDialog::AcceptSave, saved));
    dialog.OnBrowseDestination();
    EXPECT_EQ(EditOf(&dialog, 1002)->text(), saved);
    EXPECT_EQ(EditOf(&dialog, 1000)->text(), "typed again");
    EXPECT_EQ(dialog.m_szDestination, saved.toStdString());
    EXPECT_FALSE(Exists(saved.toStdString())) << "choosing a name creates nothing";

    // The stored source is still the picked file while the edit says "typed again", so cancelling
    // must not copy the one over the other.
    answerer.Expect(Cancel());
    dialog.OnBrowseSource();
    EXPECT_EQ(EditOf(&dialog, 1000)->text(), "typed again");

    ASSERT_EQ(answerer.Seen().size(), 3u);
    EXPECT_EQ(answerer.Seen()[0].title, "Open");
    EXPECT_EQ(answerer.Seen()[1].title, "Save As");
    EXPECT_EQ(answerer.Unexpected(), 0);
}

// The names the Open dialog lists under each of its filters, in a folder of mixed-case names.
TEST_F(MurkelDialogTest, FileFilterMatchesNamesWithoutRegardToCase) {
    // "archive.exe.gz" has the extension in the middle and "Makefile" has none, so both may appear
    // only under the last filter.
    for (const char* name : {"app.exe", "SETUP.EXE", "Tool.Exe", "notes.txt", "README.TXT",
                             "Makefile", "archive.exe.gz"}) {
        WriteFile(folder.Path(name), "");
    }
    std::vector<QStringList> listed;
    ModalAnswerer answerer;
    answerer.Expect(Inspect(
        [&](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(chooser, nullptr);
            auto* model = chooser->findChild<QFileSystemModel*>();
            auto* view = chooser->findChild<QListView*>("listView");
            ASSERT_NE(model, nullptr);
            ASSERT_NE(view, nullptr);
            bool loaded = false;
            // The model reads folders in the background. The signal is connected before the folder
            // changes, so that a quick load cannot be missed.
            QObject::connect(model, &QFileSystemModel::directoryLoaded, [&] { loaded = true; });
            chooser->setDirectory(QString::fromStdString(folder.root()));
            ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 5000));
            for (const QString& filter : chooser->nameFilters()) {
                chooser->selectNameFilter(filter);
                // Lets the view take over the new filter before its rows are read.
                QApplication::processEvents();
                QStringList names;
                // The rows come from the view's own model and root index, so the list is what the
                // user sees and not everything the file system model has loaded.
                for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                    names << view->model()->index(row, 0, view->rootIndex()).data().toString();
                }
                // Sorting makes the result independent of the view's order. It goes by character
                // code, which puts capitals first: "SETUP.EXE", "Tool.Exe", "app.exe".
                names.sort();
                listed.push_back(names);
            }
        },
        Cancel()));
    dialog.OnBrowseSource();

    EXPECT_THAT(listed, ElementsAre(QStringList({"SETUP.EXE", "Tool.Exe", "app.exe"}),
                                    QStringList({"README.TXT", "notes.txt"}),
                                    QStringList({"Makefile", "README.TXT", "SETUP.EXE", "Tool.Exe",
                                                 "app.exe", "archive.exe.gz", "notes.txt"})));
}

class KeyDialogTest : public ::testing::Test {
  protected:
    // Shows the dialog without DoModal, so the test keeps running while it is open. The direction
    // is set before the initialisation, and the pending events are handled so that visibility and
    // focus have settled when the checks start.
    static void Open(CKeyDlg& key, bool encrypt) {
        key.m_bEncrypt = encrypt;
        key.EnsureInitialized();
        key.show();
        QApplication::processEvents();
    }
};

TEST_F(KeyDialogTest, ConfirmationOnlyWhenEncrypting) {
    for (const bool encrypt : {true, false}) {
        CKeyDlg key;
        Open(key, encrypt);
        // A widget counts as visible only when its window is shown too, so this check depends on
        // Open having shown the dialog.
        EXPECT_EQ(key.GetDlgItem(1007)->isVisible(), encrypt);
        EXPECT_EQ(key.GetDlgItem(1008)->isVisible(), encrypt);
        EXPECT_EQ(qobject_cast<QLabel*>(key.GetDlgItem(1008))->text(),
                  "Confirm password ( key ) : ");
        EXPECT_EQ(key.focusWidget(), EditOf(&key, 1006)) << "focus on the key edit at opening";
        // The window offers no close button, which leaves the dialog's own buttons and keys as the
        // way out.
        EXPECT_FALSE(key.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(key.windowTitle(), "Murkel key");
    }
}

TEST_F(KeyDialogTest, EditsAreMaskedAndTakeTenCharactersTypedOrPasted) {
    CKeyDlg key;
    Open(key, true);
    // The text has 17 characters, so the paste must be cut after the tenth, giving "pasted-012".
    // The 13 typed characters below lose their last three in the same way.
    QApplication::clipboard()->setText("pasted-0123456789");
    for (const int number : {1006, 1007}) {
        QLineEdit* edit = EditOf(&key, number);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        QTest::keyClicks(edit, "0123456789ABC");
        EXPECT_EQ(edit->text(), "0123456789");
        edit->clear();
        edit->paste();
        EXPECT_EQ(edit->text(), "pasted-012");
    }
}

TEST_F(KeyDialogTest, MismatchWarnsAndKeepsTheDialogOpenWithItsText) {
    CKeyDlg key;
    Open(key, true);
    // The two entries differ only in the case of one letter, which must already count as a
    // mismatch.
    QTest::keyClicks(EditOf(&key, 1006), "secret");
    QTest::keyClicks(EditOf(&key, 1007), "Secret");
    ModalAnswerer answerer;
    answerer.Expect(PressOk());
    QTest::keyClick(EditOf(&key, 1007), Qt::Key_Return);  // Enter: the default OK

    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].text, murkel::kKeyMismatchText);
    EXPECT_EQ(answerer.Seen()[0].title, "Warning !");
    EXPECT_EQ(answerer.Seen()[0].icon, QMessageBox::Information);
    EXPECT_TRUE(key.isVisible()) << "the key dialog stays open";
    EXPECT_EQ(EditOf(&key, 1006)->text(), "secret");
    EXPECT_EQ(EditOf(&key, 1007)->text(), "Secret");
    // Accepting a QDialog would have set its result to 1.
    EXPECT_EQ(key.result(), 0);
}

TEST_F(KeyDialogTest, OkEndsTheDialogWithTheKey) {
    // In the decrypting row the confirmation differs from the key, yet the dialog must end without
    // a warning. The last key is three characters but five bytes, as each accented letter takes
    // two in UTF-8.
    const struct {
        const char* what;
        bool encrypt;
        QString key;
        QString confirmation;
    } cases[] = {
        {"matching keys", true, "pw", "pw"},
        {"both empty", true, "", ""},
        {"decrypting ignores the hidden confirmation", false, "pw", "other"},
        {"a key beyond ASCII is UTF-8", false, QString::fromUtf8("\xc3\xa9t\xc3\xa9"), ""},
    };
    for (const auto& c : cases) {
        CKeyDlg key;
        key.m_bEncrypt = c.encrypt;
        ModalAnswerer answerer;
        answerer.Expect(TypeKey(c.key, c.confirmation));
        // DoModal is used here and not Open, because its return value is part of what is checked.
        EXPECT_EQ(key.DoModal(), velmora::ui::kIdOk) << c.what;
        EXPECT_EQ(key.m_strKey, c.key.toStdString()) << c.what;
        // The one modal seen is the key dialog itself; a mismatch warning would be the second.
        EXPECT_EQ(answerer.Seen().size(), 1u) << c.what << ": no warning";
    }
}

TEST_F(KeyDialogTest, EveryActivationPutsTheFocusOnTheKeyEdit) {
    CKeyDlg key;
    Open(key, true);
    EditOf(&key, 1007)->setFocus();
    ASSERT_EQ(key.focusWidget(), EditOf(&key, 1007));
    // The event is sent by hand, so the test does not depend on the platform really switching
    // windows.
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(&key, &activation);
    EXPECT_EQ(key.focusWidget(), EditOf(&key, 1006));
}

TEST(MurkelAccessibleNames, EveryControlIsNamedAsTheScreenShowsIt) {
    // Control numbers are unique only within one dialog: 2 is Exit here and Cancel in the key
    // dialog, and 1006 is the Decrypt button here and the key edit there.
    CMurkelDlg dialog;
    velmora::ui::testing::ExpectAccessibleNames(dialog, {{2, "Exit"},
                                                         {1000, "Source"},
                                                         {1001, "Browse for the source file"},
                                                         {1002, "Destination"},
                                                         {1003, "Browse for the destination file"},
                                                         {1004, "Encrypt"},
                                                         {1005, "Progress"},
                                                         {1006, "Decrypt"}});
    CKeyDlg key;
    velmora::ui::testing::ExpectAccessibleNames(key, {{1, "OK"},
                                                      {2, "Cancel"},
                                                      {1006, "Enter the password ( key )"},
                                                      {1007, "Confirm password ( key )"}});
}

}  // namespace
