// The directory picker that Tidrak's browse button opens: a list of the parent, the visible
// subdirectories and the roots, and the full path of the directory listed. Every change of the
// selection, by mouse or keyboard, moves there at once; OK hands back the directory shown, or
// the empty text when the user chose nothing.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "tidrak/picker/browse_location.h"
#include "tidrak/picker/directory_browser.h"
#include "tidrak/picker/local_file_system.h"
#include "velmora/ui/dialog.h"

namespace tidrak {

class CProjectPathDlg : public velmora::ui::Dialog {
    Q_OBJECT

  public:
    // Opens where `location` says and tells it every directory it lists.
    CProjectPathDlg(BrowseLocation& location, std::vector<BrowseRoot> roots,
                    QWidget* parent = nullptr);

    // The selection of the list changed: moves to the chosen entry's directory, or stays where
    // it is when that cannot be read; the picked path is then the directory shown.
    void OnSelchangeDirs();

    // Empty until the first selection change, then the directory the label shows.
    std::string m_strPickedPath;

  protected:
    // Lists the start location (when it cannot be read: the home directory, then /).
    bool OnInitDialog() override;
    void DoDataExchange(velmora::ui::DataExchange& dx) override;

  private:
    // Fills the list and the label from the browser. The keyboard caret (no selection) goes to
    // the entry that leads back to `previous`, so the arrow keys continue from there.
    void ShowListing(const std::string& previous);

    velmora::ui::ListBox* m_lbDirs = nullptr;
    std::string m_strListSel;  // exchanged on OK like any list box selection; read by nobody

    BrowseLocation& location_;
    LocalFileSystem fileSystem_;
    DirectoryBrowser browser_;
};

}  // namespace tidrak
