/*
 * Carries values between a dialog's controls and the variables of its code, in the direction
 * SaveAndValidate() gives: true reads the control into the variable, false writes the variable to
 * the control. PrepareControl looks the control up and remembers it, so a DDV check must follow
 * the DDX call of its own control before another one is made. A failed check marks the exchange
 * and moves the focus; UpdateData then returns false, which keeps OnOK from closing the dialog.
 */
#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <cstdio>
#include <cstdlib>

#include "dialog_internal.h"
#include "velmora/ui/dialog.h"

namespace velmora::ui {

using detail::FromUtf8;

// A number that the template lacks, -1 included, ends the program here, so callers need no null
// check for a missing control; they test only for one of the wrong kind.
QWidget* DataExchange::PrepareControl(int number) {
    QWidget* control = dialog_.GetDlgItem(number);
    if (!control) {
        std::fprintf(stderr, "data exchange: dialog %d has no control %d\n",
                     dialog_.Template().number, number);
        std::abort();
    }
    last_ = control;
    return control;
}

// Does not stop the exchange: later DDX calls still run and store their values, and a second
// failure moves the focus on to its own control.
void DataExchange::Fail() {
    failed_ = true;
    if (last_) {
        last_->setFocus(Qt::OtherFocusReason);
    }
}

void DDX_Text(DataExchange& dx, int number, QString& value) {
    QWidget* control = dx.PrepareControl(number);
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        if (dx.SaveAndValidate()) {
            value = line->text();
        } else {
            line->setText(value);
        }
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
        if (dx.SaveAndValidate()) {
            value = text->toPlainText();
        } else {
            text->setPlainText(value);  // CR LF line ends become one line break each
        }
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        if (dx.SaveAndValidate()) {
            value = label->text();
        } else {
            label->setText(value);
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (dx.SaveAndValidate()) {
            value = button->text();
        } else {
            button->setText(value);
        }
    } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
        if (dx.SaveAndValidate()) {
            value = box->title();
        } else {
            box->setTitle(value);
        }
    }
}

void DDX_Text(DataExchange& dx, int number, std::string& value) {
    QString text = FromUtf8(value);
    DDX_Text(dx, number, text);
    if (dx.SaveAndValidate()) {
        value = text.toStdString();
    }
}

void DDX_Check(DataExchange& dx, int number, int& value) {
    auto* button = qobject_cast<QAbstractButton*>(dx.PrepareControl(number));
    if (!button) {
        return;
    }
    if (dx.SaveAndValidate()) {
        value = button->isChecked() ? 1 : 0;
    } else {
        dx.GetDialog().SetCheck(number, value);
    }
}

// The value is a position in the group's button list, not a control number: with the second of
// three buttons checked, reading gives 1, and with none checked -1.
void DDX_Radio(DataExchange& dx, int number, int& value) {
    auto* first = qobject_cast<QRadioButton*>(dx.PrepareControl(number));
    QButtonGroup* group = first ? first->group() : nullptr;
    if (!group) {
        return;
    }
    const QList<QAbstractButton*> buttons = group->buttons();
    if (dx.SaveAndValidate()) {
        value = -1;
        for (qsizetype index = 0; index < buttons.size(); ++index) {
            if (buttons[index]->isChecked()) {
                value = static_cast<int>(index);
            }
        }
        return;
    }
    // While exclusive, the group would refuse to uncheck its checked button, so a value of -1, or
    // one past the end, could not clear them all.
    group->setExclusive(false);
    for (qsizetype index = 0; index < buttons.size(); ++index) {
        buttons[index]->setChecked(index == value);
    }
    group->setExclusive(true);
}

void DDX_LBString(DataExchange& dx, int number, QString& value) {
    auto* list = qobject_cast<ListBox*>(dx.PrepareControl(number));
    if (!list) {
        return;
    }
    if (dx.SaveAndValidate()) {
        const int selected = list->GetCurSel();
        // No selection reads as an empty string, just as writing an empty string clears the
        // selection.
        value = selected < 0 ? QString() : list->GetText(selected);
    } else if (value.isEmpty()) {
        list->SetCurSel(-1);
    } else {
        list->SelectString(value);
    }
}

void DDX_LBString(DataExchange& dx, int number, std::string& value) {
    QString text = FromUtf8(value);
    DDX_LBString(dx, number, text);
    if (dx.SaveAndValidate()) {
        value = text.toStdString();
    }
}

// Lengths count UTF-16 units. Writing also limits what can be typed, but only in a single-line
// edit; a multi-line one is checked on reading alone.
void DDV_MaxChars(DataExchange& dx, const QString& value, int maxChars) {
    QWidget* control = dx.LastControl();
    if (dx.SaveAndValidate()) {
        if (value.size() > maxChars) {
            dx.Fail();
        }
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setMaxLength(maxChars);
    }
}

void DDV_MaxChars(DataExchange& dx, const std::string& value, int maxChars) {
    DDV_MaxChars(dx, FromUtf8(value), maxChars);
}

}  // namespace velmora::ui
