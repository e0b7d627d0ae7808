// The file chooser: filter texts and the answers it gives its caller.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "velmora/ui/file_dialog.h"
#include "velmora/ui/testing/modal_answerer.h"

namespace velmora::ui {
namespace {

using testing::Cancel;
using testing::ChooseFile;
using testing::ModalAnswerer;

TEST(FileDialog, FilterTextsBecomeNameFilters) {
    struct Case {
        const char* filter;
        QStringList expected;
    };
    // A filter alternates labels and patterns, divided by |. A pattern list in the label is
    // replaced by the real one, so Odd label (*.x) with *.frm becomes Odd label (*.frm).
    // Semicolons become blanks, and *.* becomes *, which also matches names without a dot. A label
    // with no pattern gives no filter.
    const Case cases[] = {
        {"Text files (*.txt)|*.txt|All files (*.*)|*.*||", {"Text files (*.txt)", "All files (*)"}},
        {"C/C++ sources|*.c;*.cpp;*.h||", {"C/C++ sources (*.c *.cpp *.h)"}},
        {"Odd label (*.x)|*.frm||", {"Odd label (*.frm)"}},
        {"", {}},
        {"Label without pattern||", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameFiltersOf(c.filter), c.expected) << c.filter;
    }
}

class FileDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running without its folder.
        ASSERT_TRUE(folder.isValid());
        existing = folder.filePath("source.txt");
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text");
    }
    // Deletes the folder and its files when the fixture is destroyed.
    QTemporaryDir folder;
    QString existing;
    ModalAnswerer answerer;
};

TEST_F(FileDialogTest, OpenGivesTheChosenFullPath) {
    FileDialog chooser(FileDialogMode::Open, kOfnFileMustExist | kOfnPathMustExist,
                       "Text files (*.txt)|*.txt||");
    // The answer has to be queued first, because DoModal returns only once the chooser is closed.
    answerer.Expect(ChooseFile(existing));
    EXPECT_EQ(chooser.DoModal(), 1);
    EXPECT_EQ(chooser.GetPathName(), existing);
    EXPECT_EQ(answerer.Seen().at(0).title, "Open");
}

TEST_F(FileDialogTest, OpenRefusesAMissingFileWhenItMustExist) {
    FileDialog chooser(FileDialogMode::Open, kOfnFileMustExist, "All files (*.*)|*.*||");
    answerer.Expect(ChooseFile(folder.filePath("missing.txt")));
    // A refused file ends like a cancel, with 2, and leaves the path empty.
    EXPECT_EQ(chooser.DoModal(), 2);
    EXPECT_EQ(chooser.GetPathName(), "");
}

TEST_F(FileDialogTest, SaveTakesANewFileAndCancelGivesTwo) {
    // Without kOfnFileMustExist a name that does not exist yet is accepted.
    FileDialog save(FileDialogMode::Save, kOfnPathMustExist, "All files (*.*)|*.*||");
    answerer.Expect(ChooseFile(folder.filePath("new.out")));
    EXPECT_EQ(save.DoModal(), 1);
    EXPECT_EQ(save.GetPathName(), folder.filePath("new.out"));
    FileDialog cancelled(FileDialogMode::Open, 0, "All files (*.*)|*.*||");
    answerer.Expect(Cancel());
    EXPECT_EQ(cancelled.DoModal(), 2);
    // Confirms that no dialog opened beyond the two that were expected.
    EXPECT_EQ(answerer.Unexpected(), 0);
}

}  // namespace
}  // namespace velmora::ui
