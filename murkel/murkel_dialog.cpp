#include "murkel_dialog.h"

#include "key_dialog.h"
#include "murkel/key_cipher.h"
#include "murkel/murkel_ids.h"
#include "velmora/ui/long_work.h"
#include "velmora/ui/messages.h"

using namespace velmora::ui;
using namespace murkel::ids;

namespace {

// The filter of both file dialogs; the first entry is selected. The chooser matches patterns
// without regard to case, so "*.EXE" finds "setup.exe" too.
constexpr const char* kFileFilter =
    "Executable files (*.exe)|*.EXE|Text files(*.txt)|*.TXT|All files(*.*)|*.*||";
}  // namespace

CMurkelDlg::CMurkelDlg() : MainDialog("murkel") {
    OnClicked(kSourceBrowse, [this] { OnBrowseSource(); });
    OnClicked(kDestinationBrowse, [this] { OnBrowseDestination(); });
    OnClicked(kEncryptButton, [this] { OnEncrypt(); });
    OnClicked(kDecryptButton, [this] { OnDecrypt(); });
    // The labels read "Source : " and "Destination : "; the buttons pick files.
    GetDlgItem(kSourceBrowse)->setAccessibleName(QStringLiteral("Browse for the source file"));
    GetDlgItem(kDestinationBrowse)
        ->setAccessibleName(QStringLiteral("Browse for the destination file"));
}

void CMurkelDlg::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, kProgress, m_progress);
    DDX_Control(dx, kDestinationBrowse, m_btnDestination);
    DDX_Control(dx, kSourceBrowse, m_btnSource);
    DDX_Text(dx, kDestinationEdit, m_strDestination);
    DDX_Text(dx, kSourceEdit, m_strSource);
}

std::optional<std::string> CMurkelDlg::AskForFile(FileDialogMode mode) {
    // Open: the file must exist. Save As: any name in an existing folder, no overwrite question.
    const unsigned flags =
        mode == FileDialogMode::Open ? kOfnFileMustExist | kOfnPathMustExist : kOfnPathMustExist;
    FileDialog dialog(mode, flags, kFileFilter, this);
    if (dialog.DoModal() != kIdOk) {
        return std::nullopt;
    }
    return dialog.GetPathName().toStdString();
}

void CMurkelDlg::OnBrowseSource() {
    UpdateData(true);  // keeps what was typed in the other edit
    if (const auto path = AskForFile(FileDialogMode::Open)) {
        m_szSource = *path;
        m_strSource = m_szSource;
        UpdateData(false);
    }
}

void CMurkelDlg::OnBrowseDestination() {
    UpdateData(true);
    if (const auto path = AskForFile(FileDialogMode::Save)) {
        m_szDestination = *path;
        m_strDestination = m_szDestination;
        UpdateData(false);
    }
}

void CMurkelDlg::OnEncrypt() {
    Transform(murkel::Direction::Encrypt);
}

void CMurkelDlg::OnDecrypt() {
    Transform(murkel::Direction::Decrypt);
}

void CMurkelDlg::Transform(murkel::Direction direction) {
    CKeyDlg keyDialog(this);
    UpdateData(true);
    keyDialog.m_bEncrypt = direction == murkel::Direction::Encrypt;
    if (keyDialog.DoModal() == kIdOk) {
        const std::string key = keyDialog.m_strKey;
        m_szSource = m_strSource;
        m_szDestination = m_strDestination;
        const auto result = RunLongWork(
            [&] { return murkel::TransformFile(m_szSource, m_szDestination, key, m_progress); });
        if (const auto message = murkel::MessageForResult(result, direction)) {
            ShowMessage(message->text, message->title);
        }
    }
    m_progress.SetPos(0);
}
