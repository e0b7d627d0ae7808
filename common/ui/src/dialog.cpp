#include "velmora/ui/dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <cstdio>
#include <cstdlib>

#include "velmora/ui/resources.h"

namespace velmora::ui {

namespace {

// The standard icon size at which ICON controls show their picture.
constexpr int kIconSize = 32;
// The picture of a PICTUREBUTTON.
constexpr int kButtonPictureSize = 16;

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "&Open" shown as "Open" where no mnemonic can work; "&&" stays one ampersand.
QString WithoutMnemonics(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

bool IsStaticKind(ControlKind kind) {
    return kind == ControlKind::Text || kind == ControlKind::GroupBox ||
           kind == ControlKind::Icon || kind == ControlKind::Frame || kind == ControlKind::Progress;
}

void ApplyReadOnlyLook(QWidget* edit) {
    // Read-only edits show the dialog's background, as the classic controls do.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
}

QWidget* CreateEdit(const ControlTemplate& control, QWidget* parent) {
    const QString text = FromUtf8(control.caption);
    if (control.Has(kMultiLine)) {
        auto* edit = new QPlainTextEdit(text, parent);
        edit->setReadOnly(control.Has(kReadOnly));
        edit->setTabChangesFocus(true);
        edit->setVerticalScrollBarPolicy(control.Has(kVScroll) ? Qt::ScrollBarAlwaysOn
                                                               : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(control.Has(kHScroll) ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAlwaysOff);
        edit->setLineWrapMode(control.Has(kAutoHScroll) || control.Has(kHScroll)
                                  ? QPlainTextEdit::NoWrap
                                  : QPlainTextEdit::WidgetWidth);
        if (control.Has(kNoBorder)) {
            edit->setFrameShape(QFrame::NoFrame);
        } else if (control.Has(kStaticEdge)) {
            edit->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            edit->setLineWidth(1);
        }
        if (control.Has(kReadOnly)) {
            ApplyReadOnlyLook(edit);
        }
        return edit;
    }
    auto* edit = new QLineEdit(text, parent);
    edit->setReadOnly(control.Has(kReadOnly));
    if (control.Has(kPassword)) {
        edit->setEchoMode(QLineEdit::Password);
    }
    if (control.Has(kNoBorder)) {
        edit->setFrame(false);
    } else if (control.Has(kStaticEdge)) {
        edit->setFrame(false);
        edit->setStyleSheet(QStringLiteral(
            "QLineEdit { border: 1px solid palette(mid); background: palette(window); "
            "padding: 0px 1px; }"));
    }
    if (control.Has(kReadOnly)) {
        ApplyReadOnlyLook(edit);
    }
    return edit;
}

QWidget* CreateSlider(const ControlTemplate& control, QWidget* parent) {
    const bool vertical = control.Has(kVertical);
    auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
    slider->setRange(0, 100);
    if (vertical) {
        // Minimum at the top; Down and Page Down raise the value.
        slider->setInvertedAppearance(true);
        slider->setInvertedControls(true);
    }
    if (control.Has(kNoTicks)) {
        slider->setTickPosition(QSlider::NoTicks);
    } else if (control.Has(kTicksBoth)) {
        slider->setTickPosition(QSlider::TicksBothSides);
    } else if (control.Has(kTicksTopLeft)) {
        slider->setTickPosition(QSlider::TicksAbove);
    } else {
        slider->setTickPosition(QSlider::TicksBelow);
    }
    if (control.Has(kAutoTicks)) {
        slider->setTickInterval(1);
    } else {
        // Without automatic ticks only the two ends carry one.
        const auto endsOnly = [slider](int minimum, int maximum) {
            slider->setTickInterval(maximum > minimum ? maximum - minimum : 1);
        };
        endsOnly(slider->minimum(), slider->maximum());
        QObject::connect(slider, &QSlider::rangeChanged, slider, endsOnly);
    }
    return slider;
}

QWidget* CreateFrame(const ControlTemplate& control, QWidget* parent) {
    auto* frame = new QFrame(parent);
    if (control.Has(kEtched)) {
        frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    } else if (control.Has(kBlack) || control.Has(kGray)) {
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::WindowText, control.Has(kBlack) ? Qt::black : Qt::gray);
        frame->setPalette(palette);
    }
    return frame;
}

QWidget* CreateListBox(const ControlTemplate& control, QWidget* parent) {
    auto* list = new ListBox(control.Has(kSort), parent);
    list->setVerticalScrollBarPolicy(control.Has(kVScroll) ? Qt::ScrollBarAsNeeded
                                                           : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(control.Has(kHScroll) ? Qt::ScrollBarAsNeeded
                                                             : Qt::ScrollBarAlwaysOff);
    if (control.Has(kNoBorder)) {
        list->setFrameShape(QFrame::NoFrame);
    }
    return list;
}

}  // namespace

Dialog::Dialog(std::string tool, int templateNumber, QWidget* parent)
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
    ConnectStandardButtons();
}

Dialog::~Dialog() = default;

void Dialog::BuildControls() {
    const qreal pixelRatio = screen() ? screen()->devicePixelRatio() : 1.0;
    QButtonGroup* radioGroup = nullptr;
    std::size_t groupStart = 0;
    std::vector<QWidget*> groupBoxes;
    for (std::size_t index = 0; index < template_.controls.size(); ++index) {
        const ControlTemplate& control = template_.controls[index];
        const QString caption = FromUtf8(control.caption);
        if (index == 0 || control.Has(kGroup)) {
            groupStart = index;
            radioGroup = nullptr;
        }
        groupOf_.push_back(groupStart);
        QRect geometry =
            units_.ToPixels(QRect(control.x, control.y, control.width, control.height));
        QWidget* widget = nullptr;
        switch (control.kind) {
            case ControlKind::PushButton: {
                auto* button = new QPushButton(caption, this);
                button->setAutoDefault(true);
                button->setDefault(control.Has(kDefault));
                widget = button;
                break;
            }
            case ControlKind::PictureButton: {
                auto* button = new QPushButton(this);
                const QSize size(kButtonPictureSize, kButtonPictureSize);
                button->setIcon(QIcon(LoadPicture(tool_, control.caption, size, pixelRatio)));
                button->setIconSize(size);
                button->setAutoDefault(true);
                button->setDefault(control.Has(kDefault));
                widget = button;
                break;
            }
            case ControlKind::GroupBox: {
                auto* box = new QGroupBox(caption, this);
                box->setAttribute(Qt::WA_TransparentForMouseEvents);
                groupBoxes.push_back(box);
                widget = box;
                break;
            }
            case ControlKind::RadioButton: {
                auto* radio = new QRadioButton(caption, this);
                if (!radioGroup) {
                    radioGroup = new QButtonGroup(this);
                }
                radioGroup->addButton(radio);
                widget = radio;
                break;
            }
            case ControlKind::CheckBox:
                widget = new QCheckBox(caption, this);
                break;
            case ControlKind::Edit:
                widget = CreateEdit(control, this);
                break;
            case ControlKind::Text: {
                auto* label = new QLabel(this);
                label->setTextFormat(Qt::PlainText);
                label->setWordWrap(!control.Has(kNoWrap));
                const Qt::Alignment horizontal = control.textAlign == 'C'   ? Qt::AlignHCenter
                                                 : control.textAlign == 'R' ? Qt::AlignRight
                                                                            : Qt::AlignLeft;
                label->setAlignment(horizontal | Qt::AlignTop);
                label->setText(caption);
                widget = label;
                break;
            }
            case ControlKind::ListBox:
                widget = CreateListBox(control, this);
                break;
            case ControlKind::Progress: {
                auto* bar = new QProgressBar(this);
                bar->setRange(0, 100);
                bar->setValue(0);
                bar->setTextVisible(false);
                widget = bar;
                break;
            }
            case ControlKind::Slider:
                widget = CreateSlider(control, this);
                break;
            case ControlKind::Icon: {
                auto* picture = new QLabel(this);
                const QSize size(kIconSize, kIconSize);
                picture->setPixmap(LoadPicture(tool_, control.caption, size, pixelRatio));
                // The control takes the picture's size; a right-justified one keeps its
                // lower-right corner.
                if (control.Has(kRightJust)) {
                    geometry.setTopLeft(geometry.bottomRight() - QPoint(kIconSize, kIconSize) +
                                        QPoint(1, 1));
                }
                geometry.setSize(size);
                widget = picture;
                break;
            }
            case ControlKind::Frame:
                widget = CreateFrame(control, this);
                break;
        }
        if (control.number != -1) {
            widget->setObjectName(QString::number(control.number));
        }
        widget->setGeometry(geometry);
        if (control.Has(kHidden)) {
            widget->setHidden(true);
        }
        if (control.Has(kDisabled)) {
            widget->setEnabled(false);
        }
        controls_.push_back(widget);
    }
    // Group boxes lie beneath the controls they frame, whatever the template order.
    for (QWidget* box : groupBoxes) {
        box->lower();
    }
    // A label's mnemonic moves the focus to the next control that can take it.
    for (std::size_t index = 0; index < controls_.size(); ++index) {
        const ControlTemplate& control = template_.controls[index];
        auto* label = qobject_cast<QLabel*>(controls_[index]);
        if (control.kind != ControlKind::Text || !label || control.Has(kNoMnemonic)) {
            continue;
        }
        QWidget* buddy = nullptr;
        for (std::size_t next = index + 1; next < controls_.size() && !buddy; ++next) {
            if (!IsStaticKind(template_.controls[next].kind)) {
                buddy = controls_[next];
            }
        }
        if (buddy) {
            label->setBuddy(buddy);
        } else {
            label->setText(WithoutMnemonics(label->text()));
        }
    }
}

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
    initialized_ = true;
    if (OnInitDialog()) {
        for (std::size_t index = 0; index < controls_.size(); ++index) {
            if (TakesTabStop(index)) {
                TabTarget(index)->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
}

void Dialog::showEvent(QShowEvent* event) {
    EnsureInitialized();
    QDialog::showEvent(event);
}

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
        control->installEventFilter(this);
        focusHandlers_.emplace_back(control, std::move(handler));
    }
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
    // Closing a popup menu (an edit's own context menu, the window menu) gives the focus back
    // to the control that had it: that is no new focus, and a handler must not undo the
    // selection the menu's command is about to work on.
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        for (const auto& [control, handler] : focusHandlers_) {
            if (control == watched) {
                handler();
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

QWidget* Dialog::ControlOf(QWidget* widget) const {
    for (; widget && widget != this; widget = widget->parentWidget()) {
        for (QWidget* control : controls_) {
            if (control == widget) {
                return control;
            }
        }
    }
    return nullptr;
}

bool Dialog::TakesTabStop(std::size_t index) const {
    const QWidget* widget = controls_[index];
    return template_.controls[index].Has(kTabStop) && !widget->isHidden() && widget->isEnabled();
}

// Tabbing into a radio group lands on its checked button, if it has one.
QWidget* Dialog::TabTarget(std::size_t index) const {
    if (template_.controls[index].kind != ControlKind::RadioButton) {
        return controls_[index];
    }
    for (std::size_t other = groupOf_[index];
         other < controls_.size() && groupOf_[other] == groupOf_[index]; ++other) {
        const auto* radio = qobject_cast<QRadioButton*>(controls_[other]);
        if (radio && radio->isChecked() && !radio->isHidden() && radio->isEnabled()) {
            return controls_[other];
        }
    }
    return controls_[index];
}

bool Dialog::focusNextPrevChild(bool next) {
    const std::size_t count = controls_.size();
    if (count == 0) {
        return false;
    }
    // Where the focus is, as a template position; a radio button stands for its group's stop.
    std::size_t current = next ? count - 1 : 0;
    bool found = false;
    if (QWidget* focused = ControlOf(focusWidget())) {
        for (std::size_t index = 0; index < count; ++index) {
            if (controls_[index] == focused) {
                current = index;
                found = true;
            }
        }
    }
    const bool inRadioGroup = found && template_.controls[current].kind == ControlKind::RadioButton;
    for (std::size_t step = 1; step <= count; ++step) {
        const std::size_t index =
            next ? (current + step) % count : (current + count - step) % count;
        if (!TakesTabStop(index)) {
            continue;
        }
        if (inRadioGroup && groupOf_[index] == groupOf_[current] &&
            template_.controls[index].kind == ControlKind::RadioButton) {
            continue;  // the group is one stop
        }
        TabTarget(index)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return found;
}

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
    trackingMouse_ = true;
    QListWidget::mousePressEvent(event);
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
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

int ListBox::SelectString(const QString& prefix) {
    for (int index = 0; index < count(); ++index) {
        if (item(index)->text().startsWith(prefix, Qt::CaseInsensitive)) {
            SetCurSel(index);
            return index;
        }
    }
    return -1;
}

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
