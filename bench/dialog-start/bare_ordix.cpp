// Ordix's main dialog and About box as a plain Qt Widgets program would build them: the same
// controls at the same pixel geometry (that of the suite's dialogs on the offscreen platform,
// 8 point sans-serif at 96 dpi), the same two pictures drawn from the same SVG files, the focus
// where Ordix puts it. `bare_ordix DIR` writes DIR/ordix-main.png and DIR/ordix-about.png.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <cstdio>

namespace {

// The style hint steers font matching towards a sans-serif face when no family of that name is
// found.
QFont DialogFont() {
    QFont font;
    font.setFamilies({QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

// The dialog owns the button as its parent, so a caller may drop the returned pointer, as main
// does for the Exit button.
QPushButton* Button(QDialog* dialog, const char* text, QRect geometry, bool isDefault) {
    auto* button = new QPushButton(QString::fromUtf8(text), dialog);
    button->setAutoDefault(true);
    button->setDefault(isDefault);
    button->setGeometry(geometry);
    return button;
}

QLabel* Label(QDialog* dialog, const char* text, QRect geometry) {
    auto* label = new QLabel(dialog);
    // Plain text keeps Qt from guessing at rich text, so every label shows its characters as
    // written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(QString::fromUtf8(text));
    label->setGeometry(geometry);
    return label;
}

QLineEdit* Edit(QDialog* dialog, QRect geometry, bool readOnly) {
    auto* edit = new QLineEdit(dialog);
    edit->setReadOnly(readOnly);
    // Read-only alone leaves a QLineEdit its usual base colour, so the base takes the window
    // colour and the field blends into the dialog.
    if (readOnly) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        edit->setPalette(palette);
    }
    edit->setGeometry(geometry);
    return edit;
}

QLabel* Picture(QDialog* dialog, const char* path, QRect geometry) {
    QPixmap pixmap(geometry.size());
    // A new pixmap holds undefined pixels, which would show wherever the SVG paints nothing.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QString::fromUtf8(path));
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // Painting has to end before the label takes its copy of the pixmap.
    painter.end();
    auto* picture = new QLabel(dialog);
    picture->setPixmap(pixmap);
    picture->setGeometry(geometry);
    return picture;
}

void Prepare(QDialog& dialog, const char* title, QSize size) {
    // The controls added later inherit this font from the dialog, so none of them sets its own.
    dialog.setFont(DialogFont());
    dialog.setWindowTitle(QString::fromUtf8(title));
    dialog.setFixedSize(size);
}

bool Grab(QDialog& dialog, const QString& path) {
    dialog.show();
    // Lets the pending show and focus events arrive before the picture is taken.
    QApplication::processEvents();
    const QPixmap picture = dialog.grab();
    dialog.hide();
    if (!picture.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_ordix DIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    QDialog main;
    Prepare(main, "Ordix", QSize(289, 138));
    Button(&main, "E&xit", QRect(144, 107, 88, 23), false);
    QLineEdit* input = Edit(&main, QRect(30, 21, 222, 20), false);
    input->setMaxLength(63);
    Label(&main, "Enter the string here : ", QRect(77, 7, 129, 13));
    Edit(&main, QRect(30, 65, 224, 20), true);
    Label(&main, "ASCII values for string : ", QRect(70, 50, 137, 13));
    Button(&main, "&ASCII", QRect(49, 107, 86, 23), true);
    input->setFocus(Qt::OtherFocusReason);
    bool written = Grab(main, folder + "/ordix-main.png");

    main.show();
    QDialog about(&main);
    Prepare(about, "About Ordix", QSize(380, 107));
    Picture(&about, ":/bare/ordix/icon.svg", QRect(19, 8, 32, 32));
    Label(&about, "Ordix Version 1.0", QRect(70, 13, 208, 13));
    Label(&about, "Velmora collection developers, 2026", QRect(70, 31, 208, 13));
    QPushButton* ok = Button(&about, "OK", QRect(319, 5, 56, 23), true);
    Label(&about, "Part of the Velmora collection", QRect(68, 49, 247, 13));
    Label(&about, "https://velmora.org/", QRect(68, 67, 208, 13));
    Label(&about, "developers@velmora.org", QRect(68, 83, 214, 13));
    Picture(&about, ":/bare/common/emblem.svg", QRect(23, 50, 32, 32));
    ok->setFocus(Qt::TabFocusReason);
    written = Grab(about, folder + "/ordix-about.png") && written;
    main.hide();
    return written ? 0 : 1;
}
