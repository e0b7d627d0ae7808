// A dialog built from a template: controls placed in dialog units, found by number, tab order
// in template order, Enter for the default push button, Escape and control 2 for the cancel
// route, control 1 for the OK route, and UpdateData-style data exchange with members.
#pragma once

#include <QDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "velmora/ui/dialog_template.h"
#include "velmora/ui/dialog_units.h"

namespace velmora::ui {

class DataExchange;

// The end codes of a dialog.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

class Dialog : public QDialog {
    Q_OBJECT

  public:
    // Template `templateNumber` from the resources of `tool` (":/<tool>/*.dlg").
    Dialog(const std::string& tool, int templateNumber, QWidget* parent = nullptr);
    // A template given as data (tests, generated dialogs); pictures still come from `tool`.
    Dialog(std::string tool, const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);
    ~Dialog() override;

    // Runs the dialog modally (OnInitDialog first) and returns its end code: 1 after the OK
    // route, 2 after the cancel route, or what EndDialog was given. The window is hidden when it
    // returns; the object and its members stay until it is destroyed.
    int DoModal();

    // Ends a modal run with `result`.
    void EndDialog(int result);

    // Runs OnInitDialog once, if it has not run yet, and places the focus when it returns true.
    // DoModal and showing the dialog call it; tests and screenshots may call it early.
    void EnsureInitialized();

    // The control with that number (its object name is the decimal number), or nullptr.
    QWidget* GetDlgItem(int number) const;
    template <class Widget>
    Widget* Item(int number) const {
        return qobject_cast<Widget*>(GetDlgItem(number));
    }

    // Data exchange: true moves every bound control into its member (and validates), false moves
    // every member into its control. Returns false when a validation failed.
    bool UpdateData(bool saveAndValidate = true);

    // Handlers by control number (the message map): a push button, check box or radio button
    // was clicked; a list box's selection changed or an item was double-clicked; an edit's text
    // changed or a control took the focus. Controls 1 and 2 always take the OK and cancel routes.
    void OnClicked(int number, std::function<void()> handler);
    void OnSelChange(int number, std::function<void()> handler);
    void OnDblClk(int number, std::function<void()> handler);
    void OnChange(int number, std::function<void()> handler);
    void OnSetFocus(int number, std::function<void()> handler);

    // Check boxes and radio buttons by number: 0 clear, 1 checked. CheckRadioButton checks
    // `check` and clears the other buttons from `first` to `last`.
    int GetCheck(int number) const;
    void SetCheck(int number, int check);
    void CheckRadioButton(int first, int last, int check);

    const std::string& Tool() const { return tool_; }
    const DialogTemplate& Template() const { return template_; }
    const DialogUnits& Units() const { return units_; }
    // A rectangle in this dialog's units to pixels.
    QRect MapDialogRect(const QRect& units) const { return units_.ToPixels(units); }

  protected:
    // Moves the members into the controls (UpdateData(false)) and returns true. A dialog adds
    // its steps after calling this; it returns false when it has placed the focus itself.
    virtual bool OnInitDialog();
    // The dialog's bindings (DDX_ functions); the base binds nothing.
    virtual void DoDataExchange(DataExchange& dx);
    // The OK route: UpdateData(true), then EndDialog(1) when it succeeded.
    virtual void OnOK();
    // The cancel route: EndDialog(2), nothing moved.
    virtual void OnCancel();

    // The cancel route for Escape and the close box.
    void reject() override;
    void accept() override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Building (dialog_controls.cpp).
    void BuildControls();
    void ConnectLabelMnemonics();
    // Controls 1 and 2 take the OK and cancel routes (dialog.cpp).
    void ConnectStandardButtons();
    // Accessible names (dialog_accessibility.cpp).
    void NameControlsFromLayout();
    // Keyboard navigation (dialog_keyboard.cpp).
    QWidget* ControlOf(QWidget* widget) const;
    std::size_t IndexOf(const QObject* control) const;  // controls_.size() when it is none
    bool TakesTabStop(std::size_t index) const;
    QWidget* TabTarget(std::size_t index) const;
    bool TakesArrowFocus(std::size_t index) const;
    bool MoveInGroup(std::size_t index, bool forward);
    bool HandleArrowKey(QObject* watched, const QKeyEvent& key);

    std::string tool_;
    DialogTemplate template_;
    DialogUnits units_;
    std::vector<QWidget*> controls_;    // template order, one per template control
    std::vector<std::size_t> groupOf_;  // index of the control that starts each one's group
    std::vector<std::pair<QObject*, std::function<void()>>> focusHandlers_;
    bool initialized_ = false;
};

// A list box control (LISTBOX) with the operations the tools use. A sorted list box keeps its
// strings in case-insensitive order as they are added.
class ListBox : public QListWidget {
    Q_OBJECT

  public:
    explicit ListBox(bool sorted, QWidget* parent = nullptr);

    // Adds a string (in order when sorted, else at the end) and returns its index.
    int AddString(const QString& text);
    void ResetContent();
    int GetCount() const;
    QString GetText(int index) const;
    // The selected index, or -1.
    int GetCurSel() const;
    // Selects `index` (-1: nothing).
    void SetCurSel(int index);
    // Selects the first string that starts with `prefix`, ignoring case; returns its index or -1
    // (the selection is left unchanged when nothing matches).
    int SelectString(const QString& prefix);
    bool IsSorted() const { return sorted_; }

  signals:
    // The user changed the selection (not emitted for changes made by code). A selection made
    // with the mouse is reported once, when the button is released: the selection follows the
    // mouse while the button is held, and a handler that refills the list (the directory
    // picker) must not see the rows of the new list pass under a pointer still moving. Only the
    // left button selects.
    void selChange();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool sorted_;
    bool changingByCode_ = false;
    bool trackingMouse_ = false;         // the left button went down on the list
    bool changedWhileTracking_ = false;  // and the selection changed since
};

// What DoDataExchange works with: the direction and the control that the last DDX_ call bound.
class DataExchange {
  public:
    DataExchange(Dialog& dialog, bool saveAndValidate)
        : dialog_(dialog), saveAndValidate_(saveAndValidate) {}

    bool SaveAndValidate() const { return saveAndValidate_; }
    Dialog& GetDialog() const { return dialog_; }
    // The control `number`; stops the program when the template has none (a programming fault).
    QWidget* PrepareControl(int number);
    QWidget* LastControl() const { return last_; }
    // A validation failed: the focus goes to the last control and UpdateData returns false.
    void Fail();
    bool Failed() const { return failed_; }

  private:
    Dialog& dialog_;
    bool saveAndValidate_;
    QWidget* last_ = nullptr;
    bool failed_ = false;
};

// An edit's or a label's text and a string member (std::string members hold UTF-8).
void DDX_Text(DataExchange& dx, int number, std::string& value);
void DDX_Text(DataExchange& dx, int number, QString& value);
// A check box and 0 or 1.
void DDX_Check(DataExchange& dx, int number, int& value);
// The index of the checked radio button in the group starting at `number`; -1 when none.
void DDX_Radio(DataExchange& dx, int number, int& value);
// A list box's selected string; going into the control it selects the first string starting
// with the value (ignoring case), or nothing when the value is empty.
void DDX_LBString(DataExchange& dx, int number, std::string& value);
void DDX_LBString(DataExchange& dx, int number, QString& value);
// A control member: a pointer to the control, of the control's own class.
template <class Widget>
void DDX_Control(DataExchange& dx, int number, Widget*& member) {
    member = qobject_cast<Widget*>(dx.PrepareControl(number));
}
// Limits the edit of the last DDX_Text to `maxChars` characters when the members go into the
// controls, so that longer text cannot be typed or pasted; when they come back, a longer value
// fails the validation.
void DDV_MaxChars(DataExchange& dx, const std::string& value, int maxChars);
void DDV_MaxChars(DataExchange& dx, const QString& value, int maxChars);

}  // namespace velmora::ui
