// A dialog's life cycle (construction, initialisation, the modal run and its end), its routes
// (OK, cancel) and its message map. Building the controls, keyboard navigation, accessible
// names, data exchange and the list box have files of their own.
#include "velmora/ui/dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

#include "dialog_internal.h"
#include "velmora/ui/help.h"
#include "velmora/ui/resources.h"

namespace velmora::ui {

using detail::FromUtf8;

Dialog::Dialog(const std::string& tool, int templateNumber, QWidget* parent)
    : Dialog(tool, FindTemplate(tool, templateNumber), parent) {}

Dialog::Dialog(std::string tool, const DialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent), tool_(std::move(tool)), template_(dialogTemplate) {
    setFont(DialogFont());
    units_ = DialogUnits(BaseUnitsOf(font()));
    setWindowTitle(FromUtf8(template_.caption));
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (template_.HasStyle(kStyleMinimizeBox)) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    setWindowFlags(flags);
    setFixedSize(units_.ToPixelsX(template_.width), units_.ToPixelsY(template_.height));
    BuildControls();
    NameControlsFromLayout();
    ConnectStandardButtons();
    // F1 anywhere in the dialog: the tool's manual.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { ShowToolHelp(tool_); });
}

Dialog::~Dialog() = default;

// A handler that OnClicked adds to one of these two buttons runs as well as the route, and after
// it, since Qt calls slots in connection order.
void Dialog::ConnectStandardButtons() {
    for (QWidget* widget : controls_) {
        auto* button = qobject_cast<QPushButton*>(widget);
        if (!button) {
            continue;
        }
        if (button->objectName() == QLatin1String("1")) {
            connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
        } else if (button->objectName() == QLatin1String("2")) {
            connect(button, &QPushButton::clicked, this, [this] { OnCancel(); });
        }
    }
}

int Dialog::DoModal() {
    EnsureInitialized();
    return exec();
}

void Dialog::EndDialog(int result) {
    done(result);
}

void Dialog::EnsureInitialized() {
    if (initialized_) {
        return;
    }
    // Set before OnInitDialog runs, so that showing the dialog from inside it does not start the
    // initialisation again.
    initialized_ = true;
    // True asks for the focus on the first control in template order that takes a tab stop; false
    // leaves the focus where OnInitDialog put it.
    if (OnInitDialog()) {
        for (std::size_t index = 0; index < controls_.size(); ++index) {
            if (TakesTabStop(index)) {
                TabTarget(index)->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
}

// Covers a dialog shown without DoModal; after DoModal the initialisation returns at once.
void Dialog::showEvent(QShowEvent* event) {
    EnsureInitialized();
    QDialog::showEvent(event);
}

// controls_ runs parallel to template_.controls, so an index found in one serves the other. When a
// number occurs twice, the first control wins.
QWidget* Dialog::GetDlgItem(int number) const {
    if (number == -1) {
        return nullptr;  // -1 marks the controls that no code addresses
    }
    for (std::size_t index = 0; index < controls_.size(); ++index) {
        if (template_.controls[index].number == number) {
            return controls_[index];
        }
    }
    return nullptr;
}

bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::DoDataExchange(DataExchange&) {}

void Dialog::OnOK() {
    if (UpdateData(true)) {
        EndDialog(kIdOk);
    }
}

void Dialog::OnCancel() {
    EndDialog(kIdCancel);
}

// QDialog calls this for Escape and the close box, so both take the cancel route. EndDialog ends
// through done(), because reject() would lead back here without end.
void Dialog::reject() {
    OnCancel();
}

void Dialog::accept() {
    OnOK();
}

int Dialog::GetCheck(int number) const {
    const auto* button = Item<QAbstractButton>(number);
    return button && button->isChecked() ? 1 : 0;
}

void Dialog::SetCheck(int number, int check) {
    auto* button = Item<QAbstractButton>(number);
    if (!button) {
        return;
    }
    // An exclusive group refuses to clear its checked button; code may do it.
    QButtonGroup* group = button->group();
    const bool exclusive = group && group->exclusive();
    if (exclusive) {
        group->setExclusive(false);
    }
    // With exclusivity off the group no longer clears the other buttons itself, so that is done
    // here before the new one is checked. Buttons outside an exclusive group leave their
    // neighbours alone.
    if (check != 0 && exclusive) {
        for (QAbstractButton* other : group->buttons()) {
            other->setChecked(false);
        }
    }
    button->setChecked(check != 0);
    if (exclusive) {
        group->setExclusive(true);
    }
}

// For 10 to 12 with check 11, buttons 10 and 12 are cleared and then 11 is checked. Numbers in the
// range that belong to no button are passed over by SetCheck.
void Dialog::CheckRadioButton(int first, int last, int check) {
    for (int number = first; number <= last; ++number) {
        if (number != check) {
            SetCheck(number, 0);
        }
    }
    SetCheck(check, 1);
}

void Dialog::OnClicked(int number, std::function<void()> handler) {
    if (auto* button = Item<QAbstractButton>(number)) {
        connect(button, &QAbstractButton::clicked, this,
                [handler = std::move(handler)] { handler(); });
    }
}

void Dialog::OnSelChange(int number, std::function<void()> handler) {
    if (auto* list = Item<ListBox>(number)) {
        connect(list, &ListBox::selChange, this, [handler = std::move(handler)] { handler(); });
    }
}

void Dialog::OnDblClk(int number, std::function<void()> handler) {
    if (auto* list = Item<ListBox>(number)) {
        connect(list, &QListWidget::itemDoubleClicked, this,
                [handler = std::move(handler)] { handler(); });
    }
}

// Text set by code counts as a change too, so UpdateData(false) can call the handler.
void Dialog::OnChange(int number, std::function<void()> handler) {
    if (auto* line = Item<QLineEdit>(number)) {
        connect(line, &QLineEdit::textChanged, this, [handler = std::move(handler)] { handler(); });
    } else if (auto* text = Item<QPlainTextEdit>(number)) {
        connect(text, &QPlainTextEdit::textChanged, this,
                [handler = std::move(handler)] { handler(); });
    }
}

void Dialog::OnSetFocus(int number, std::function<void()> handler) {
    if (QWidget* control = GetDlgItem(number)) {
        focusHandlers_.emplace_back(control, std::move(handler));
    }
}

// Every control passes its events through here (BuildControls installs the filter).
bool Dialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        HandleArrowKey(watched, *static_cast<QKeyEvent*>(event))) {
        return true;
    }
    // Closing a popup menu (an edit's own context menu, the window menu) gives the focus back
    // to the control that had it: that is no new focus, and a handler must not undo the
    // selection the menu's command is about to work on.
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Handlers run in the order they were added, before the control itself sees the event.
        for (const auto& [control, handler] : focusHandlers_) {
            if (control == watched) {
                handler();
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace velmora::ui
