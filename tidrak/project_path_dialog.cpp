#include "project_path_dialog.h"

#include <QFile>
#include <QLabel>
#include <QListWidgetItem>

#include "tidrak/tidrak_ids.h"

namespace tidrak {

namespace {

using namespace ids;

// Which entry of the browser a row of the (sorted) list stands for.
constexpr int kEntryRole = Qt::UserRole;

QString DisplayName(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

}  // namespace

CProjectPathDlg::CProjectPathDlg(BrowseLocation& location, std::vector<BrowseRoot> roots,
                                 QWidget* parent)
    : Dialog("tidrak", kProjectPathTemplate, parent),
      location_(location),
      browser_(std::move(roots), fileSystem_) {
    OnSelChange(kDirectoryList, [this] { OnSelchangeDirs(); });
    // The path line is read as its text; what that text is comes with it.
    GetDlgItem(kPathLabel)->setAccessibleDescription(QStringLiteral("The directory listed"));
}

void CProjectPathDlg::DoDataExchange(velmora::ui::DataExchange& dx) {
    velmora::ui::DDX_Control(dx, kDirectoryList, m_lbDirs);
    velmora::ui::DDX_LBString(dx, kDirectoryList, m_strListSel);
}

bool CProjectPathDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    if (browser_.ListFirstReadable({location_.StartOfNextOpening(), location_.home()})) {
        location_.Remember(browser_.directory());
    }
    ShowListing({});
    return true;
}

void CProjectPathDlg::OnSelchangeDirs() {
    const int row = m_lbDirs->GetCurSel();
    if (row < 0) {
        return;  // the selection was taken away, nothing chosen
    }
    const auto index = m_lbDirs->item(row)->data(kEntryRole).toULongLong();
    const std::string previous = browser_.directory();
    if (browser_.Enter(static_cast<std::size_t>(index))) {
        location_.Remember(browser_.directory());
    }
    // Shown again also when the entry could not be entered: the list has no selection after a
    // choice, so the same entry can be chosen again.
    ShowListing(previous);
    m_strPickedPath = browser_.directory();
}

void CProjectPathDlg::ShowListing(const std::string& previous) {
    m_lbDirs->ResetContent();
    const auto& entries = browser_.entries();
    std::vector<QListWidgetItem*> items;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const int row = m_lbDirs->AddString(DisplayName(entries[index].text));
        items.push_back(m_lbDirs->item(row));
        items.back()->setData(kEntryRole, QVariant::fromValue<qulonglong>(index));
    }
    // Entries come parent first, then subdirectories, then roots: a directory reached both as a
    // subdirectory and as a root takes the caret on its subdirectory entry.
    for (std::size_t index = 0; index < entries.size() && !previous.empty(); ++index) {
        if (entries[index].directory == previous) {
            m_lbDirs->setCurrentItem(items[index], QItemSelectionModel::NoUpdate);
            break;
        }
    }
    auto* label = Item<QLabel>(kPathLabel);
    label->setText(DisplayName(browser_.directory()));
    label->setToolTip(label->text());  // a long path is clipped by the label
}

}  // namespace tidrak
