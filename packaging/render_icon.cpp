// Draws a dialog program's icon as a PNG of one size for the icon theme, with the same renderer
// the program draws its window icon with:
//   velmora_render_icon TOOL SIZE OUTPUT.png
#include <QGuiApplication>
#include <QPixmap>
#include <charconv>
#include <cstdio>
#include <string>

#include "velmora/ui/resources.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: velmora_render_icon TOOL SIZE OUTPUT.png\n");
        return 2;
    }
    const std::string size(argv[2]);
    int pixels = 0;
    const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), pixels);
    if (error != std::errc() || end != size.data() + size.size() || pixels <= 0) {
        std::fprintf(stderr, "velmora_render_icon: %s is no size in pixels\n", argv[2]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QPixmap picture = velmora::ui::LoadPicture(argv[1], "icon", QSize(pixels, pixels));
    if (picture.isNull()) {
        std::fprintf(stderr, "velmora_render_icon: %s has no icon\n", argv[1]);
        return 1;
    }
    if (!picture.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "velmora_render_icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
