// GIO's headers before any of Qt's: they name a member "signals", one of Qt's keywords.
#include <dlfcn.h>
#include <gio/gio.h>

#include "velmora/ui/help.h"

#include <optional>

#include "velmora/ui/messages.h"

namespace velmora::ui {

namespace {

// The few GIO functions F1 needs, loaded when first asked for.
struct Gio {
    // The types come from GIO's headers through decltype, which does not evaluate its operand, so
    // these fields create no link-time dependency on the library.
    decltype(&g_app_info_get_default_for_uri_scheme) defaultForUriScheme;
    decltype(&g_app_info_launch_uris) launchUris;
    decltype(&g_object_unref) objectUnref;
    decltype(&g_error_free) errorFree;
};

template <class Function>
bool Resolve(void* library, const char* name, Function& function) {
    // dlsym returns an untyped pointer; the field passed in supplies the signature, so the name
    // and the field must belong to the same function.
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Nothing, with dlerror's reason, when GIO cannot be loaded.
const Gio* LoadedGio(std::string& reason) {
    // The loading below runs once per process, so its reason is kept here for every later call
    // that finds `gio` empty.
    static std::string failure;
    static const std::optional<Gio> gio = []() -> std::optional<Gio> {
        void* const library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        Gio loaded{};
        // The chain stops at the first step that fails, so the dlerror call below describes that
        // step. On success the library is never closed, which keeps the stored pointers valid.
        if (library != nullptr &&
            Resolve(library, "g_app_info_get_default_for_uri_scheme", loaded.defaultForUriScheme) &&
            Resolve(library, "g_app_info_launch_uris", loaded.launchUris) &&
            Resolve(library, "g_object_unref", loaded.objectUnref) &&
            Resolve(library, "g_error_free", loaded.errorFree)) {
            return loaded;
        }
        const char* const error = dlerror();
        failure =
            std::string("GIO is not available: ") + (error != nullptr ? error : "unknown failure");
        return std::nullopt;
    }();
    if (!gio) {
        reason = failure;
        return nullptr;
    }
    return &*gio;
}

// Not owned; null selects the desktop's opener in ShowToolHelp.
HelpOpener* g_opener = nullptr;

}  // namespace

// For the tool "abc" this gives "man:velmora-abc(1)". The size is passed along because a
// string_view need not end in a null character.
QString ManualAddress(std::string_view tool) {
    return QStringLiteral("man:velmora-") +
           QString::fromUtf8(tool.data(), static_cast<qsizetype>(tool.size())) +
           QStringLiteral("(1)");
}

HelpOutcome DesktopHelpOpener::Open(const QString& address) {
    HelpOutcome outcome;
    const Gio* const gio = LoadedGio(outcome.reason);
    if (gio == nullptr) {
        outcome.status = HelpOutcome::Status::Failed;
        return outcome;
    }
    // The part before the first colon, "man" for an address from ManualAddress.
    const QByteArray scheme = address.section(QLatin1Char(':'), 0, 0).toUtf8();
    GAppInfo* const viewer = gio->defaultForUriScheme(scheme.constData());
    if (viewer == nullptr) {
        outcome.status = HelpOutcome::Status::NoViewer;
        return outcome;
    }
    // The list node points into this array's buffer, so the array has to outlive the launch. The
    // node itself is on the stack, with no neighbours, and needs no freeing.
    QByteArray uri = address.toUtf8();
    GList addresses{uri.data(), nullptr, nullptr};
    GError* error = nullptr;
    if (!gio->launchUris(viewer, &addresses, nullptr, &error)) {
        outcome.status = HelpOutcome::Status::Failed;
        // The message is copied into the outcome before the error that owns it is freed.
        outcome.reason = error != nullptr ? error->message : "unknown failure";
        if (error != nullptr) {
            gio->errorFree(error);
        }
    }
    // The lookup handed over a reference, which is released whether or not the launch succeeded.
    gio->objectUnref(viewer);
    return outcome;
}

// Returns the replaced opener, so that a caller can put it back afterwards.
HelpOpener* SetHelpOpener(HelpOpener* opener) {
    HelpOpener* const previous = g_opener;
    g_opener = opener;
    return previous;
}

void ShowToolHelp(std::string_view tool) {
    static DesktopHelpOpener desktop;
    HelpOpener& opener = g_opener != nullptr ? *g_opener : desktop;
    const QString address = ManualAddress(tool);
    const HelpOutcome outcome = opener.Open(address);
    // Both failure messages end with this hint, on a line of its own; success shows no message.
    const QString inTerminal = QStringLiteral("\nIn a terminal, man velmora-") +
                               QString::fromUtf8(tool.data(), static_cast<qsizetype>(tool.size())) +
                               QStringLiteral(" shows it.");
    switch (outcome.status) {
        case HelpOutcome::Status::Shown:
            return;
        case HelpOutcome::Status::NoViewer:
            ShowMessage(QStringLiteral("Nothing on this desktop can show the manual page ") +
                            address + QLatin1Char('.') + inTerminal,
                        QStringLiteral("Help"));
            return;
        case HelpOutcome::Status::Failed:
            ShowMessage(QStringLiteral("The manual page ") + address +
                            QStringLiteral(" could not be shown: ") +
                            QString::fromStdString(outcome.reason) + inTerminal,
                        QStringLiteral("Help"));
            return;
    }
}

}  // namespace velmora::ui
