// A desktop portal that answers only org.freedesktop.portal.Screenshot.PickColor, for the tests
// of the pick from the screen. It joins the bus at ADDRESS as org.freedesktop.portal.Desktop and
// answers every pick with the colour R G B (each 0 to 1, response 0), given "cancel" as a user
// who closed the portal's dialog (response 1), given "fail" as a portal that could not pick
// (response 2, as the wlroots portal answers without its screenshot tool).
//   tintra_fake_portal ADDRESS R G B | ADDRESS cancel | ADDRESS fail
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>
#include <QVariantMap>
#include <cstdio>
#include <optional>

namespace {

constexpr uint kSuccess = 0;
constexpr uint kCancelled = 1;
constexpr uint kFailed = 2;

class Screenshot : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

  public:
    // No colour: the pick ends with `response`.
    Screenshot(QDBusConnection bus, std::optional<QList<double>> color, uint response)
        : bus_(std::move(bus)), color_(std::move(color)), response_(response) {}

  public Q_SLOTS:
    // The request object is named by the caller's token, as the portal does it; the answer
    // comes as its Response signal after the reply.
    QDBusObjectPath PickColor(const QString&, const QVariantMap& options,
                              const QDBusMessage& message) {
        QString sender = message.service().mid(1);
        sender.replace('.', '_');
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender +
                             '/' + options.value(QStringLiteral("handle_token")).toString();
        QTimer::singleShot(0, this, [this, path] { Respond(path); });
        return QDBusObjectPath(path);
    }

  private:
    void Respond(const QString& path) {
        QDBusMessage response = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        QVariantMap results;
        if (color_) {
            QDBusArgument triple;
            triple.beginStructure();
            triple << (*color_)[0] << (*color_)[1] << (*color_)[2];
            triple.endStructure();
            results.insert(QStringLiteral("color"), QVariant::fromValue(triple));
        }
        response << (color_ ? kSuccess : response_) << results;
        bus_.send(response);
    }

    QDBusConnection bus_;
    std::optional<QList<double>> color_;
    uint response_;
};

}  // namespace

int main(int argc, char** argv) {
    // Never outlives a test that could not end it.
    alarm(120);
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    std::optional<QList<double>> color;
    uint response = kSuccess;
    if (arguments.size() == 5) {
        color = QList<double>{arguments[2].toDouble(), arguments[3].toDouble(),
                              arguments[4].toDouble()};
    } else if (arguments.size() == 3 && arguments[2] == QLatin1String("cancel")) {
        response = kCancelled;
    } else if (arguments.size() == 3 && arguments[2] == QLatin1String("fail")) {
        response = kFailed;
    } else {
        std::fprintf(stderr,
                     "usage: tintra_fake_portal ADDRESS R G B | ADDRESS cancel | ADDRESS fail\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(arguments[1], QStringLiteral("portal"));
    Screenshot screenshot(bus, color, response);
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &screenshot,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "tintra_fake_portal: cannot take the portal's name on %s\n",
                     qPrintable(arguments[1]));
        return 1;
    }
    return application.exec();
}

#include "fake_color_portal.moc"
