#include "velmora/ui/resources.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace velmora::ui {

namespace {

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

// The build names the collection's addresses once; a script's texts name them by placeholder.
QByteArray WithCollectionAddresses(QByteArray text) {
    text.replace("@HOMEPAGE@", VELMORA_HOMEPAGE);
    text.replace("@CONTACT@", VELMORA_CONTACT);
    return text;
}

ResourceScript LoadToolScript(const QString& tool) {
    ResourceScript script;
    const QDir folder(":/" + tool);
    // Picked by their ending rather than a name filter: a filter is a regular expression,
    // which costs the regular-expression library's start (and its memory) in every program.
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (!name.endsWith(QLatin1String(".dlg"))) {
            continue;
        }
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            Fail("cannot read the resource script " + file.fileName().toStdString());
        }
        const QByteArray text = WithCollectionAddresses(file.readAll());
        const std::string sourceName = (tool + "/" + name).toStdString();
        const ParseResult result = ParseResourceScript(
            std::string_view(text.constData(), static_cast<std::size_t>(text.size())), sourceName,
            script);
        if (!result.ok) {
            Fail("resource script error: " + result.error);
        }
    }
    return script;
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An icon drawn from its SVG file only when a picture of it is asked for. A window icon is set
// at start but drawn by the window system, if at all; an icon from a file name would load Qt's
// SVG icon engine plugin (a search of the plugin folder and a library) before the first
// dialog shows.
class SvgFileIconEngine final : public QIconEngine {
  public:
    explicit SvgFileIconEngine(QString path) : path_(std::move(path)) {}

    QIconEngine* clone() const override { return new SvgFileIconEngine(path_); }
    bool isNull() override { return !QFile::exists(path_); }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        return FittedSize(QSvgRenderer(path_), size);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        QSvgRenderer renderer(path_);
        QPixmap picture(FittedSize(renderer, size));
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        renderer.render(&painter);
        painter.end();
        if (mode == QIcon::Normal) {
            return picture;
        }
        // Disabled and selected looks as the style makes them from the normal picture.
        QStyleOption option;
        option.palette = QApplication::palette();
        const QPixmap generated =
            QApplication::style()->generatedIconPixmap(mode, picture, &option);
        return generated.isNull() ? picture : generated;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

  private:
    // The picture's own shape fitted into `size`.
    static QSize FittedSize(const QSvgRenderer& renderer, const QSize& size) {
        QSize fitted = renderer.defaultSize();
        if (fitted.isEmpty()) {
            return size;
        }
        fitted.scale(size, Qt::KeepAspectRatio);
        return fitted;
    }

    QString path_;
};

}  // namespace

QString CollectionHomepage() {
    return QStringLiteral(VELMORA_HOMEPAGE);
}

QString CollectionContact() {
    return QStringLiteral(VELMORA_CONTACT);
}

const ResourceScript& ToolScript(std::string_view tool) {
    static std::mutex mutex;
    static std::map<std::string, ResourceScript, std::less<>> scripts;
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = scripts.find(tool);
    if (found == scripts.end()) {
        found = scripts.emplace(std::string(tool), LoadToolScript(ToQString(tool))).first;
    }
    return found->second;
}

const DialogTemplate& FindTemplate(std::string_view tool, int number) {
    const ResourceScript& script = ToolScript(tool);
    const auto found = script.dialogs.find(number);
    if (found == script.dialogs.end()) {
        Fail("no dialog template " + std::to_string(number) + " in the resources of " +
             std::string(tool));
    }
    return found->second;
}

std::string LoadString(std::string_view tool, int number) {
    const ResourceScript& script = ToolScript(tool);
    const auto found = script.strings.find(number);
    return found == script.strings.end() ? std::string() : found->second;
}

QIcon ToolIcon(std::string_view tool) {
    return QIcon(new SvgFileIconEngine(":/" + ToQString(tool) + "/icon.svg"));
}

QPixmap LoadPicture(std::string_view tool, std::string_view name, QSize size,
                    qreal devicePixelRatio) {
    QString path;
    if (name == "icon") {
        path = ":/" + ToQString(tool) + "/icon.svg";
    } else {
        path = ":/" + ToQString(tool) + "/" + ToQString(name) + ".svg";
        if (!QFile::exists(path)) {
            path = ":/common/" + ToQString(name) + ".svg";
        }
    }
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        return QPixmap();
    }
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}  // namespace velmora::ui
