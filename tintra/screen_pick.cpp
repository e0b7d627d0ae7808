/*
 * Gets the colour of a screen pixel that the user points at, by two ways tried in turn: the
 * desktop portal over D-Bus, then, when Qt runs on X11, a pointer grab on an xcb connection of its
 * own. Each way returns an empty optional when it could not pick, which sends PickColorFromScreen
 * on to the next; a PickResult, a cancellation included, ends the search. Both wait in a local
 * event loop, so the application must exist before they are called. The portal's answer arrives as
 * a signal that fills a PortalAnswer, while the X11 way polls xcb whenever its socket has data.
 */
#include "screen_pick.h"

#include <xcb/xcb.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QThread>
#include <QVariantMap>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tintra {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The portal's responses on its request object.
constexpr uint kPortalSuccess = 0;
constexpr uint kPortalCancelled = 1;

// The portal's answer on its request object: Response(u response, a{sv} results), 0 for a
// colour in results["color"], 1 when the user cancelled, 2 when it ended otherwise: the portal
// could not pick (the wlroots portal without grim says 2, and says it for Escape too). An answer
// of 2, or a success without a colour, leaves `failed` set, so that the next way is tried.
class PortalAnswer : public QObject {
    Q_OBJECT

  public:
    // Empty both before the answer and after a failed one; `failed` tells the two apart.
    std::optional<PickResult> result;
    bool failed = false;
    QEventLoop loop;

  public Q_SLOTS:
    void Response(uint response, const QVariantMap& results) {
        if (response == kPortalSuccess) {
            if (const auto color = ColorOf(results.value(QStringLiteral("color")))) {
                result = PickResult{PickResult::Status::Picked, *color};
            }
        } else if (response == kPortalCancelled) {
            result = PickResult{PickResult::Status::Cancelled, {}};
        }
        failed = !result;
        loop.quit();
    }

  private:
    // The (ddd) triple of 0 to 1.
    static std::optional<Rgb> ColorOf(const QVariant& value) {
        // Qt hands over a structure inside a variant still packed as a QDBusArgument. The
        // signature is checked before reading, because the extraction operators do not report a
        // mismatch to the caller.
        if (!value.canConvert<QDBusArgument>()) {
            return std::nullopt;
        }
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentSignature() != QLatin1String("(ddd)")) {
            return std::nullopt;
        }
        double red = 0;
        double green = 0;
        double blue = 0;
        argument.beginStructure();
        argument >> red >> green >> blue;
        argument.endStructure();
        // 1.0, 0.5, 0.0 becomes 255, 128, 0, as 127.5 rounds up. A component out of range gives
        // nothing, which Response then counts as a failure.
        return RgbFromUnitComponents(red, green, blue);
    }
};

// Where the portal puts the request of `token`: the caller's unique name without its colon and
// with its dots as underscores.
QString RequestPath(const QDBusConnection& bus, const QString& token) {
    // With the unique name ":1.42" and the token "tintra7" the path ends in
    // "/request/1_42/tintra7". The dots have to go because a D-Bus object path allows only
    // letters, digits and underscores between its slashes.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// The slot is found by its text at run time, so the SLOT signature must change together with
// PortalAnswer::Response. Qt drops the subscription when `answer` is destroyed.
bool ListenForResponse(QDBusConnection& bus, const QString& path, PortalAnswer& answer) {
    return bus.connect(kPortalService, path, QStringLiteral("org.freedesktop.portal.Request"),
                       QStringLiteral("Response"), &answer, SLOT(Response(uint, QVariantMap)));
}

// --- X11 -------------------------------------------------------------------------------------

constexpr std::uint16_t kCrossHairGlyph = 34;  // XC_crosshair of the cursor font; its mask next
constexpr std::uint32_t kEscapeKeysym = 0xFF1B;
// With 10 ms after each refusal, a grab is given up after about half a second; pointer and
// keyboard each have their own count.
constexpr int kGrabAttempts = 50;  // a menu or a key may hold the pointer for a moment
constexpr unsigned long kGrabRetryMilliseconds = 10;

// xcb_connect returns a connection object even when it fails, and that one has to be disconnected
// too.
struct XcbConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, XcbConnectionCloser>;

template <class Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb allocates replies with malloc and leaves them to the caller, hence free. A null reply, from
// a refused request or a broken connection, stays null here, and the callers test for it.
template <class Reply>
XcbReply<Reply> Owned(Reply* reply) {
    return XcbReply<Reply>(reply, &std::free);
}

// The result points into the setup data that the connection owns, so it must not be used after the
// disconnect. Null when the server has no screen of that number.
xcb_screen_t* ScreenOf(xcb_connection_t* connection, int number) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; screens.rem > 0; ++i, xcb_screen_next(&screens)) {
        if (i == number) {
            return screens.data;
        }
    }
    return nullptr;
}

// Visuals are listed per depth, so both levels are searched. The result belongs to the connection,
// like the screen.
xcb_visualtype_t* VisualOf(const xcb_screen_t& screen, xcb_visualid_t id) {
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem > 0;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == id) {
                return visuals.data;
            }
        }
    }
    return nullptr;
}

// A channel of `pixel` under `mask`, scaled to 0 to 255.
int Channel(std::uint32_t pixel, std::uint32_t mask) {
    // Without a set bit the search for the shift below would not end properly, and the maximum
    // would be a zero divisor.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) {
        ++shift;
    }
    // The lowest set bit gives the shift, and the mask's bits are taken to be adjacent. For the
    // mask 0xF800 the shift is 11 and the maximum 31.
    const std::uint32_t maximum = mask >> shift;
    const std::uint32_t value = (pixel & mask) >> shift;
    // Adding half the divisor rounds to the nearest in integers: 16 of 31 gives (16 * 510 + 31) /
    // 62 = 132. An 8-bit channel comes out unchanged.
    return static_cast<int>((value * 255u * 2u + maximum) / (maximum * 2u));
}

// The colour of the root window's pixel at (x, y), as the screen shows it.
std::optional<Rgb> RootPixel(xcb_connection_t* connection, const xcb_screen_t& screen,
                             std::int16_t x, std::int16_t y) {
    // One pixel with all planes. Without an error pointer, a refused request shows only as a null
    // reply.
    const auto image = Owned(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen.root, x, y, 1, 1, ~0u),
        nullptr));
    const xcb_visualtype_t* visual = VisualOf(screen, screen.root_visual);
    if (!image || !visual) {
        return std::nullopt;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    int bytesPerPixel = 0;
    // The depth does not tell the storage size: a pixel of depth 24 commonly takes 32 bits. The
    // server's format list gives the size for the image's depth.
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
         xcb_format_next(&formats)) {
        if (formats.data->depth == image->depth) {
            bytesPerPixel = formats.data->bits_per_pixel / 8;
        }
    }
    const int length = xcb_get_image_data_length(image.get());
    // Zero bytes means that no format matched or that a pixel is smaller than a byte; more than
    // four would not fit `pixel`.
    if (bytesPerPixel < 1 || bytesPerPixel > 4 || length < bytesPerPixel) {
        return std::nullopt;
    }
    const std::uint8_t* data = xcb_get_image_data(image.get());
    std::uint32_t pixel = 0;
    for (int i = 0; i < bytesPerPixel; ++i) {
        // The bytes are joined from the most significant down, whichever order the server uses.
        // Least significant first, 00 80 FF 00 is read from its end and gives 0x00FF8000, which
        // the usual masks split into 255, 128, 0.
        const bool leastFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
        const std::uint32_t byte = data[leastFirst ? bytesPerPixel - 1 - i : i];
        pixel = pixel << 8 | byte;
    }
    return Rgb{Channel(pixel, visual->red_mask), Channel(pixel, visual->green_mask),
               Channel(pixel, visual->blue_mask)};
}

// The key codes that give Escape.
std::vector<xcb_keycode_t> EscapeKeycodes(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // X key codes start at 8 or above, so the count is at most 248 and fits the 8-bit request
    // field.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto mapping = Owned(xcb_get_keyboard_mapping_reply(
        connection,
        xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr));
    std::vector<xcb_keycode_t> codes;
    // With no codes Escape is not recognised, and the right click remains as the way to cancel.
    if (!mapping) {
        return codes;
    }
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        for (int column = 0; column < perCode; ++column) {
            // The table has one row of `perCode` symbols for each key code: with 7 to a row,
            // entries 7 to 13 belong to the second code. The break keeps a key with Escape in
            // several columns from being listed twice.
            if (keysyms[code * perCode + column] == kEscapeKeysym) {
                codes.push_back(static_cast<xcb_keycode_t>(setup->min_keycode + code));
                break;
            }
        }
    }
    return codes;
}

// Black with a white mask, so that it shows on light and dark pixels. The font can be closed at
// once, since the server keeps what the cursor needs; the cursor itself is the caller's to free.
xcb_cursor_t CrossHairCursor(xcb_connection_t* connection) {
    const xcb_font_t font = xcb_generate_id(connection);
    constexpr char kFontName[] = "cursor";
    xcb_open_font(connection, font, sizeof kFontName - 1, kFontName);
    const xcb_cursor_t cursor = xcb_generate_id(connection);
    xcb_create_glyph_cursor(connection, cursor, font, font, kCrossHairGlyph, kCrossHairGlyph + 1, 0,
                            0, 0, 0xFFFF, 0xFFFF, 0xFFFF);
    xcb_close_font(connection, font);
    return cursor;
}

// The 0 for owner events has clicks reported against the root window wherever they land, and the
// windows under the pointer do not get them. The asynchronous modes keep input flowing during the
// grab.
bool GrabPointer(xcb_connection_t* connection, xcb_window_t root, xcb_cursor_t cursor) {
    for (int attempt = 0; attempt < kGrabAttempts; ++attempt) {
        const auto reply = Owned(xcb_grab_pointer_reply(
            connection,
            xcb_grab_pointer(connection, 0, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC, XCB_NONE, cursor, XCB_CURRENT_TIME),
            nullptr));
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
            return true;
        }
        QThread::msleep(kGrabRetryMilliseconds);
    }
    return false;
}

// Key presses otherwise go to the window with the focus, and Escape would not reach this
// connection.
bool GrabKeyboard(xcb_connection_t* connection, xcb_window_t root) {
    for (int attempt = 0; attempt < kGrabAttempts; ++attempt) {
        const auto reply = Owned(
            xcb_grab_keyboard_reply(connection,
                                    xcb_grab_keyboard(connection, 0, root, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr));
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
            return true;
        }
        QThread::msleep(kGrabRetryMilliseconds);
    }
    return false;
}

// What one event of the grab ends it with; nothing for events that leave it going.
std::optional<PickResult> Outcome(xcb_connection_t* connection, const xcb_screen_t& screen,
                                  const xcb_generic_event_t& event,
                                  const std::vector<xcb_keycode_t>& escapes) {
    const PickResult cancelled{PickResult::Status::Cancelled, {}};
    // The top bit only marks events sent by another client. Errors of unchecked requests arrive
    // here as type 0 and fall to the default.
    switch (event.response_type & 0x7F) {
        case XCB_BUTTON_PRESS: {
            const auto& press = reinterpret_cast<const xcb_button_press_event_t&>(event);
            if (press.detail == XCB_BUTTON_INDEX_3) {
                return cancelled;
            }
            // The middle button and the wheel, which X reports as further buttons, leave the pick
            // going.
            if (press.detail != XCB_BUTTON_INDEX_1) {
                return std::nullopt;
            }
            // Read while the grab still holds, at root coordinates, which is what RootPixel
            // expects.
            const auto color = RootPixel(connection, screen, press.root_x, press.root_y);
            return color ? PickResult{PickResult::Status::Picked, *color}
                         : PickResult{PickResult::Status::Unreadable, {}};
        }
        case XCB_KEY_PRESS: {
            const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
            for (const xcb_keycode_t escape : escapes) {
                if (key.detail == escape) {
                    return cancelled;
                }
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// Waits for the click or the key that ends the grab, with the application's events flowing, so
// that its windows still paint.
PickResult AwaitClick(xcb_connection_t* connection, const xcb_screen_t& screen) {
    const std::vector<xcb_keycode_t> escapes = EscapeKeycodes(connection);
    std::optional<PickResult> result;
    QEventLoop loop;
    // Empties xcb's queue rather than taking one event per notification, as one read of the socket
    // can bring several. It stops at the first outcome.
    const auto drain = [&] {
        while (!result) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(
                xcb_poll_for_event(connection), &std::free);
            if (!event) {
                break;
            }
            result = Outcome(connection, screen, *event, escapes);
        }
        // A lost connection brings no more events, so it is treated as a cancellation instead of
        // being waited on.
        if (!result && xcb_connection_has_error(connection)) {
            result = PickResult{PickResult::Status::Cancelled, {}};
        }
        if (result) {
            loop.quit();
        }
    };
    QSocketNotifier notifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, drain);
    // Events may already be queued in xcb from waiting for the earlier replies, and the notifier
    // does not fire for those. If one settles the pick, the loop must not start, since a quit()
    // before exec() has no effect.
    drain();
    if (!result) {
        loop.exec();
    }
    return *result;
}

}  // namespace

std::optional<PickResult> PickThroughPortal(const QString& parentWindow) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    // The request's path is known before the call, so the answer cannot come before we listen.
    const QString token = QStringLiteral("tintra%1").arg(QRandomGenerator::global()->generate());
    PortalAnswer answer;
    const QString expectedPath = RequestPath(bus, token);
    ListenForResponse(bus, expectedPath, answer);
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
        QStringLiteral("PickColor"));
    call << parentWindow << QVariantMap{{QStringLiteral("handle_token"), token}};
    // The reply brings only the request's path; the colour follows in the Response signal. An
    // error reply, as when no portal runs, lets the caller try the next way.
    const QDBusMessage reply = bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    // An older portal may put the request elsewhere.
    const QString path = reply.arguments().first().value<QDBusObjectPath>().path();
    if (!path.isEmpty() && path != expectedPath) {
        ListenForResponse(bus, path, answer);
    }
    // A portal that goes away without an answer has failed like one that says so.
    QDBusServiceWatcher watcher(kPortalService, bus, QDBusServiceWatcher::WatchForUnregistration);
    // The loop then ends with `result` still empty, which is returned as a failure.
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &answer.loop,
                     &QEventLoop::quit);
    // An answer already recorded has called quit() too early to stop a later exec(), so the wait
    // is skipped for it.
    if (!answer.result && !answer.failed) {
        answer.loop.exec();
    }
    return answer.result;
}

std::optional<PickResult> PickOnX11() {
    int screenNumber = 0;
    // Separate from Qt's connection, so that the events polled in AwaitClick are not mixed with
    // those of the application's windows. The null name means the display in the environment.
    const XcbConnection connection(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(connection.get())) {
        return std::nullopt;
    }
    const xcb_screen_t* screen = ScreenOf(connection.get(), screenNumber);
    // A server that keeps no picture of its root window (XWayland) could show the cross-hair
    // but never give a colour: no way to pick there.
    if (!screen || !RootPixel(connection.get(), *screen, 0, 0)) {
        return std::nullopt;
    }
    const xcb_cursor_t cursor = CrossHairCursor(connection.get());
    std::optional<PickResult> result;
    // When the pointer stays taken, `result` remains empty and the caller reports Unavailable.
    if (GrabPointer(connection.get(), screen->root, cursor)) {
        // Without the keyboard, the right click still cancels.
        GrabKeyboard(connection.get(), screen->root);
        result = AwaitClick(connection.get(), *screen);
        xcb_ungrab_keyboard(connection.get(), XCB_CURRENT_TIME);
        xcb_ungrab_pointer(connection.get(), XCB_CURRENT_TIME);
    }
    xcb_free_cursor(connection.get(), cursor);
    // xcb only buffers the requests above; this sends them before the connection closes on return.
    xcb_flush(connection.get());
    return result;
}

PickResult PickColorFromScreen(const QWidget* window) {
    const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    // The portal takes its parent window as text with the id in hexadecimal: 0x3A00007 becomes
    // "x11:3a00007". An empty text means no parent.
    const QString parent =
        onX11 && window ? QStringLiteral("x11:") + QString::number(window->winId(), 16) : QString();
    // A cancellation is a result as well, so closing the portal's picker does not bring up the X11
    // cross-hair after it.
    if (auto pick = PickThroughPortal(parent)) {
        return *pick;
    }
    if (onX11) {
        if (auto pick = PickOnX11()) {
            return *pick;
        }
    }
    return PickResult{PickResult::Status::Unavailable, {}};
}

}  // namespace tintra

#include "screen_pick.moc"
