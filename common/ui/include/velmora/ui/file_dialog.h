// The modal file chooser of the dialog programs: an Open or Save As dialog with a filter given as
// label and pattern pairs separated by bars and ended by two bars
// ("Text files (*.txt)|*.txt|All files (*.*)|*.*||").
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

namespace velmora::ui {

enum class FileDialogMode { Open, Save };

// The option flags that change what the chooser accepts.
inline constexpr unsigned kOfnOverwritePrompt = 0x00000002;  // ask before replacing a file
inline constexpr unsigned kOfnPathMustExist = 0x00000800;
inline constexpr unsigned kOfnFileMustExist = 0x00001000;  // Open: only existing files

// Qt name filters for a bar-separated filter text: "label (pattern pattern)" per pair, a
// pattern list "*.c;*.h" becoming "*.c *.h" and "*.*" (every file) becoming "*". A label's own
// trailing "(...)" is replaced by the patterns, which are what selects.
QStringList NameFiltersOf(const std::string& filter);

class FileDialog {
  public:
    FileDialog(FileDialogMode mode, unsigned flags, const std::string& filter,
               QWidget* parent = nullptr);
    ~FileDialog();

    // 1 when a file was chosen, 2 when the chooser was cancelled.
    int DoModal();
    // The chosen file's full path (native separators); empty before a file was chosen.
    QString GetPathName() const { return path_; }
    // The chooser itself (a non-native QFileDialog), e.g. to set its folder.
    QFileDialog& Widget() { return *dialog_; }

  private:
    std::unique_ptr<QFileDialog> dialog_;
    QString path_;
};

}  // namespace velmora::ui
