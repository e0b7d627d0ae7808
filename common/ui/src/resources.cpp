#include "velmora/ui/resources.h"

#include <QDir>
#include <QFile>
#include <QPainter>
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

ResourceScript LoadToolScript(const QString& tool) {
    ResourceScript script;
    const QDir folder(":/" + tool);
    const QStringList names = folder.entryList({"*.dlg"}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            Fail("cannot read the resource script " + file.fileName().toStdString());
        }
        const QByteArray text = file.readAll();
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

}  // namespace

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
    return QIcon(":/" + ToQString(tool) + "/icon.svg");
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
