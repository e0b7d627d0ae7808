/*
 * A single-selection list that emits selChange for the user's changes but not for those made
 * through its own methods. Those methods raise changingByCode_ around their work, which silences
 * the selection handler. During a left-button press the change is only noted, and the release
 * reports it once.
 */
#include <QMouseEvent>

#include "velmora/ui/dialog.h"

namespace velmora::ui {

// When sorted, the text goes after entries that compare equal without case: adding "pear" to
// "apple", "Pear" returns 2.
int ListBox::AddString(const QString& text) {
    changingByCode_ = true;
    int index = count();
    if (sorted_) {
        index = 0;
        while (index < count() && item(index)->text().compare(text, Qt::CaseInsensitive) <= 0) {
            ++index;
        }
    }
    insertItem(index, text);
    changingByCode_ = false;
    return index;
}

ListBox::ListBox(bool sorted, QWidget* parent) : QListWidget(parent), sorted_(sorted) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (changingByCode_) {
            return;
        }
        if (trackingMouse_) {
            changedWhileTracking_ = true;  // reported when the button comes up
            return;
        }
        emit selChange();
    });
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();  // only the left button selects; a right click asks for a menu
        return;
    }
    // Must precede the base call, which may change the selection at once.
    trackingMouse_ = true;
    QListWidget::mousePressEvent(event);
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
    // Runs while tracking is still on, so a change made here joins the single report below.
    QListWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    trackingMouse_ = false;
    if (changedWhileTracking_) {
        changedWhileTracking_ = false;
        emit selChange();
    }
}

void ListBox::ResetContent() {
    changingByCode_ = true;
    clear();
    changingByCode_ = false;
}

int ListBox::GetCount() const {
    return count();
}

QString ListBox::GetText(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry ? entry->text() : QString();
}

// Asks for the selection, because a current row need not be selected.
int ListBox::GetCurSel() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.front());
}

void ListBox::SetCurSel(int index) {
    changingByCode_ = true;
    if (index < 0 || index >= count()) {
        clearSelection();
        setCurrentRow(-1);
    } else {
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
    changingByCode_ = false;
}

// Takes the first match from the top; without one, the selection stays as it was.
int ListBox::SelectString(const QString& prefix) {
    for (int index = 0; index < count(); ++index) {
        if (item(index)->text().startsWith(prefix, Qt::CaseInsensitive)) {
            SetCurSel(index);
            return index;
        }
    }
    return -1;
}

}  // namespace velmora::ui
