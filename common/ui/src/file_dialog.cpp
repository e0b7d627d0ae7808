/*
 * Offers a Qt file dialog behind a filter string separated by bars, a set of flags and a numeric
 * result. The constructor translates filter, mode and flags into QFileDialog settings; DoModal
 * then runs the dialog and keeps the chosen path.
 */
#include "velmora/ui/file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace velmora::ui {

namespace {

QStringList SplitOnBars(const QString& filter) {
    QStringList parts = filter.split('|');
    // The filter ends with two bars: drop the empty parts they leave.
    while (!parts.isEmpty() && parts.back().isEmpty()) {
        parts.pop_back();
    }
    return parts;
}

}  // namespace

// Takes label and pattern parts in pairs: "Logs (*.log)|*.log;*.txt|All|*.*||" becomes "Logs
// (*.log *.txt)" and "All (*)". A last label without patterns is left out.
QStringList NameFiltersOf(const std::string& filter) {
    const QStringList parts = SplitOnBars(QString::fromStdString(filter));
    QStringList nameFilters;
    // Removes patterns the label already shows, since they are appended again below.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    for (qsizetype index = 0; index + 1 < parts.size(); index += 2) {
        QString label = parts[index];
        label.remove(trailingPatterns);
        QStringList patterns = parts[index + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            // As a wildcard, *.* would miss names without a dot.
            if (pattern == QLatin1String("*.*")) {
                pattern = QStringLiteral("*");
            }
        }
        nameFilters << label.trimmed() + " (" + patterns.join(' ') + ")";
    }
    return nameFilters;
}

FileDialog::FileDialog(FileDialogMode mode, unsigned flags, const std::string& filter,
                       QWidget* parent)
    : dialog_(std::make_unique<QFileDialog>(parent)) {
    dialog_->setOption(QFileDialog::DontUseNativeDialog);
    dialog_->setDirectory(QDir::current());
    const QStringList nameFilters = NameFiltersOf(filter);
    if (!nameFilters.isEmpty()) {
        dialog_->setNameFilters(nameFilters);
    }
    if (mode == FileDialogMode::Open) {
        dialog_->setAcceptMode(QFileDialog::AcceptOpen);
        dialog_->setFileMode((flags & kOfnFileMustExist) != 0 ? QFileDialog::ExistingFile
                                                              : QFileDialog::AnyFile);
        dialog_->setWindowTitle(QStringLiteral("Open"));
    } else {
        dialog_->setAcceptMode(QFileDialog::AcceptSave);
        dialog_->setFileMode(QFileDialog::AnyFile);
        // Qt asks before overwriting by default, so its option is the inverse of the flag.
        dialog_->setOption(QFileDialog::DontConfirmOverwrite, (flags & kOfnOverwritePrompt) == 0);
        dialog_->setWindowTitle(QStringLiteral("Save As"));
    }
}

FileDialog::~FileDialog() = default;

// Returns 1 with path_ set to an absolute path with native separators, or 2 with path_ unchanged.
int FileDialog::DoModal() {
    if (dialog_->exec() != QDialog::Accepted || dialog_->selectedFiles().isEmpty()) {
        return 2;
    }
    path_ =
        QDir::toNativeSeparators(QFileInfo(dialog_->selectedFiles().front()).absoluteFilePath());
    return 1;
}

}  // namespace velmora::ui
