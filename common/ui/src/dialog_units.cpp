#include "velmora/ui/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <cstdint>

namespace velmora::ui {

namespace {

// Whether the system has the classic dialog face. Asked of the font database's list: matching a
// font of a missing family would first have fontconfig sort every font as a fallback, and each
// dialog asks again.
bool ClassicFaceInstalled() {
    static const bool installed =
        QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"), Qt::CaseInsensitive);
    return installed;
}

}  // namespace

QFont DialogFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    if (!ClassicFaceInstalled()) {
        font = QFont();
        font.setFamilies(QStringList{QStringLiteral("sans-serif")});
        font.setStyleHint(QFont::SansSerif);
        font.setPointSize(8);
    }
    return font;
}

int MulDiv(int a, int b, int c) {
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t half = (c < 0 ? -c : c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -c : c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Average of 52 letters, rounded: (width / 26 + 1) / 2.
    return DialogBaseUnits{(letters / 26 + 1) / 2, metrics.height()};
}

QRect DialogUnits::ToPixels(const QRect& units) const {
    return QRect(ToPixelsX(units.x()), ToPixelsY(units.y()), ToPixelsX(units.width()),
                 ToPixelsY(units.height()));
}

}  // namespace velmora::ui
