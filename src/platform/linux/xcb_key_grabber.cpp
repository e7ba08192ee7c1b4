/*
 * Opens its own X connection, turns each wanted Qt key and modifier combination into keycodes
 * through the current keyboard mapping, and places passive grabs on the root window. A socket
 * notifier runs readEvents whenever the connection has data. A key press that matches a recorded
 * grab emits pressed, and a keyboard mapping change redoes every grab. The wanted list is kept
 * even without a connection, while the active list holds what was grabbed so that ungrabAll can
 * release exactly that.
 */
#include "platform/linux/xcb_key_grabber.h"

#include <QHash>
#include <QSocketNotifier>
#include <QtGlobal>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace kivo {

namespace {

// The X keysyms of the keys a binding can use that are not plain ASCII.
const QHash<int, xcb_keysym_t>& specialKeysyms() {
    static const QHash<int, xcb_keysym_t> table = {
        {Qt::Key_Return, 0xff0d},    {Qt::Key_Enter, 0xff8d},  {Qt::Key_Tab, 0xff09},
        {Qt::Key_Backspace, 0xff08}, {Qt::Key_Escape, 0xff1b}, {Qt::Key_Delete, 0xffff},
        {Qt::Key_Home, 0xff50},      {Qt::Key_End, 0xff57},    {Qt::Key_PageUp, 0xff55},
        {Qt::Key_PageDown, 0xff56},  {Qt::Key_Left, 0xff51},   {Qt::Key_Up, 0xff52},
        {Qt::Key_Right, 0xff53},     {Qt::Key_Down, 0xff54},
    };
    return table;
}

std::optional<xcb_keysym_t> keysymOf(Qt::Key key) {
    // Letters map to lower-case keysyms: Qt::Key_C is 0x43, minus Key_A (0x41), plus 'a' gives
    // 'c'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<xcb_keysym_t>(key - Qt::Key_A + 'a');
    // Function keys are consecutive in both Qt and this table: F1 takes the base value and F3
    // takes the base plus 2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<xcb_keysym_t>(0xffbe + (key - Qt::Key_F1));
    // Other printable ASCII keys share their character code with the keysym. Letters were already
    // handled above, so upper-case codes never reach this line.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) return static_cast<xcb_keysym_t>(key);
    const auto found = specialKeysyms().constFind(key);
    // Keys outside every range and outside the table give nullopt, and grabAll skips them.
    if (found == specialKeysyms().cend()) return std::nullopt;
    return *found;
}

// Only Shift, Control, Mod1 and Mod4 are compared when a press is matched; lock bits and other
// modifiers are masked out.
constexpr uint16_t kRelevantMask =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
// Num Lock (usually Mod2) and Caps Lock: grabbed in every combination.
constexpr uint16_t kLockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                   XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Maps each Qt modifier to one X modifier bit; for example, Ctrl+Shift gives CONTROL|SHIFT.
uint16_t xcbModifiers(Qt::KeyboardModifiers modifiers) {
    uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier) mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier) mask |= XCB_MOD_MASK_4;
    return mask;
}

// One grabbed keycode of a binding. A keysym found on several keycodes gives several entries for
// the same binding.
struct ActiveGrab {
    GlobalKeyGrab grab;
    xcb_keycode_t keycode = 0;
    uint16_t mask = 0;
};

} // namespace

struct XcbKeyGrabber::Private {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_key_symbols_t* symbols = nullptr;
    QSocketNotifier* notifier = nullptr;
    QList<GlobalKeyGrab> wanted;
    QList<ActiveGrab> active;
};

bool XcbKeyGrabber::isWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE")
                   .compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

XcbKeyGrabber::XcbKeyGrabber(const QString& displayName, QObject* parent)
    : GlobalKeyGrabber(parent)
    , d(std::make_unique<Private>()) {
    // Without an explicit display name, no connection is made on Wayland or when DISPLAY is unset.
    // d->connection then stays null, and every other method returns early.
    if (displayName.isEmpty() && (isWaylandSession() || qEnvironmentVariableIsEmpty("DISPLAY")))
        return;
    const QByteArray name = displayName.toLocal8Bit();
    int screenNumber = 0;
    // xcb_connect fills screenNumber with the screen named in the display string.
    xcb_connection_t* connection =
        xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Walks to that screen; if the server lists fewer screens, rem reaches 0 and the connection is
    // dropped.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return;
    }
    d->connection = connection;
    d->root = screens.data->root;
    d->symbols = xcb_key_symbols_alloc(connection);
    d->notifier =
        new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, &XcbKeyGrabber::readEvents);
}

XcbKeyGrabber::~XcbKeyGrabber() {
    if (!d->connection) return;
    // Grabs are released while the connection is still open to carry the requests.
    ungrabAll();
    // Stop watching the socket before it closes, so that a later connection
    // given the same descriptor is watched afresh.
    delete d->notifier;
    xcb_key_symbols_free(d->symbols);
    xcb_disconnect(d->connection);
}

bool XcbKeyGrabber::isTrusted() const {
    // On Wayland, even an open X connection only reaches this program's own windows, so it is not
    // trusted.
    return d->connection != nullptr && !isWaylandSession();
}

void XcbKeyGrabber::setGrabs(const QList<GlobalKeyGrab>& grabs) {
    // Stored before the connection check, so the wanted list is kept even when no grabs can be
    // made.
    d->wanted = grabs;
    if (!d->connection) return;
    // The whole list is released and grabbed again, so bindings removed from the list lose their
    // grabs too.
    ungrabAll();
    grabAll();
}

void XcbKeyGrabber::grabAll() {
    for (const GlobalKeyGrab& grab : std::as_const(d->wanted)) {
        const std::optional<xcb_keysym_t> keysym = keysymOf(grab.key);
        if (!keysym) continue;
        xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(d->symbols, *keysym);
        if (!keycodes) continue;
        const uint16_t mask = xcbModifiers(grab.modifiers);
        // The keycode array ends at XCB_NO_SYMBOL.
        for (xcb_keycode_t* code = keycodes; *code != XCB_NO_SYMBOL; ++code) {
            bool refused = false;
            // Four grabs per keycode, one for each on/off combination of Caps Lock and Mod2. Each
            // checked request waits for the server's reply.
            for (const uint16_t lock : kLockMasks) {
                xcb_void_cookie_t cookie =
                    xcb_grab_key_checked(d->connection, 1, d->root, mask | lock, *code,
                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
                if (xcb_generic_error_t* error = xcb_request_check(d->connection, cookie)) {
                    refused = true;
                    std::free(error);
                }
            }
            if (refused)
                qWarning("global shortcut key %d with modifiers %d is held by another program",
                         int(grab.key), int(grab.modifiers));
            // The entry is recorded even when some grabs were refused, so ungrabAll also releases
            // its combinations.
            d->active.append({grab, *code, mask});
        }
        // The keycode array is allocated with malloc and released with free.
        std::free(keycodes);
    }
    xcb_flush(d->connection);
    // Replies may have pulled events into the queue the notifier cannot see.
    readEvents();
}

void XcbKeyGrabber::ungrabAll() {
    for (const ActiveGrab& grab : std::as_const(d->active))
        for (const uint16_t lock : kLockMasks)
            xcb_ungrab_key(d->connection, grab.keycode, d->root, grab.mask | lock);
    d->active.clear();
    xcb_flush(d->connection);
}

void XcbKeyGrabber::readEvents() {
    if (!d->connection) return;
    bool mappingChanged = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(d->connection)) {
        // The high bit marks events sent by another client; masking it treats them like real ones.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
            // Lock bits are dropped before comparing; for example, Ctrl with Num Lock on
            // (Ctrl|Mod2) becomes Ctrl and still matches.
            const uint16_t state = press->state & kRelevantMask;
            for (const ActiveGrab& grab : std::as_const(d->active)) {
                if (grab.keycode == press->detail && grab.mask == state) {
                    // Only the first matching grab fires, even if several bindings share a keycode
                    // and mask.
                    emit pressed(grab.grab.key, grab.grab.modifiers);
                    break;
                }
            }
        } else if (type == XCB_MAPPING_NOTIFY) {
            // Refreshes the symbol table so the next grabAll looks up the new keycodes.
            xcb_refresh_keyboard_mapping(d->symbols,
                                         reinterpret_cast<xcb_mapping_notify_event_t*>(event));
            mappingChanged = true;
        }
        std::free(event);
    }
    // A connection error is permanent; disabling the notifier stops it from firing again on a dead
    // socket.
    if (xcb_connection_has_error(d->connection)) {
        // The display went away: no more shortcuts from it.
        d->notifier->setEnabled(false);
        return;
    }
    // Regrabbing happens once after the loop, however many mapping notifications arrived.
    if (mappingChanged) {
        ungrabAll();
        grabAll();
    }
}

} // namespace kivo
