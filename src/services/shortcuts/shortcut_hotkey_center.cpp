/*
 * Connects key presses to shortcut notices. Presses arrive in two ways: from an application-wide
 * event filter that only looks at window targets, and from the global grabber's pressed signal.
 * Both paths convert to stored key codes and modifier flags and go through handle(). handle()
 * checks the current bindings in kAllActions order and posts the matching notice later. start()
 * must run again after the bindings change, because the grabber only holds the combinations passed
 * at that time.
 */
#include "services/shortcuts/shortcut_hotkey_center.h"

#include "platform/global_key_grabber.h"
#include "services/notices/app_notice_center.h"
#include "services/shortcuts/key_code_table.h"
#include "util/meta_cast.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

namespace kivo {

ShortcutHotkeyCenter::ShortcutHotkeyCenter(GlobalKeyGrabber& grabber, QObject* parent)
    : QObject(parent)
    , m_grabber(&grabber) {
    // The grabber's presses take the same path as in-window presses.
    connect(m_grabber, &GlobalKeyGrabber::pressed, this, &ShortcutHotkeyCenter::onGlobalPress);
}

ShortcutHotkeyCenter::~ShortcutHotkeyCenter() {
    // Removes the filter and releases any grabs before the object goes away.
    stop();
}

void ShortcutHotkeyCenter::start() {
    // Stopping first keeps the filter from being installed twice and replaces the old grabs.
    stop();
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
    if (m_grabber) {
        QList<GlobalKeyGrab> grabs;
        for (const ShortcutAction action : ShortcutPrefs::kAllActions) {
            const KeyCombo combo = ShortcutPrefs::binding(action);
            const std::optional<Qt::Key> key = KeyCodeTable::qtKey(combo.keyCode);
            // Bindings set to "no shortcut", or with a code that has no Qt key, are not grabbed.
            // The default lock {37, kCommand} is grabbed as Key_L with Ctrl.
            if (combo.isNone() || !key) continue;
            grabs.append({*key, KeyCodeTable::qtModifiers(combo.carbonModifiers)});
        }
        m_grabber->setGrabs(grabs);
    }
    m_started = true;
}

void ShortcutHotkeyCenter::stop() {
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
    // Grabs are released only after a start, so stopping a center that never started leaves the
    // grabber alone.
    if (m_grabber && m_started) m_grabber->setGrabs({});
    m_started = false;
}

bool ShortcutHotkeyCenter::isTrusted() const {
    return m_grabber && m_grabber->isTrusted();
}

bool ShortcutHotkeyCenter::openAccessibilitySettings() {
    return false;
}

bool ShortcutHotkeyCenter::handle(quint16 keyCode, quint64 modifierFlags) {
    // While recording, the press goes through unhandled, so the recorder sees it.
    if (m_recording) return false;
    for (const ShortcutAction action : ShortcutPrefs::kAllActions) {
        if (ShortcutPrefs::binding(action).matches(keyCode, modifierFlags)) {
            // Posting later keeps the notice's handlers out of the key event. Only the first
            // matching action fires.
            AppNoticeCenter::shared().postLater(noticeName(action));
            return true;
        }
    }
    return false;
}

bool ShortcutHotkeyCenter::handleQtKey(int key, Qt::KeyboardModifiers modifiers) {
    // Keys with no stored code can never be shortcuts.
    const std::optional<quint16> code = KeyCodeTable::keyCode(static_cast<Qt::Key>(key));
    if (!code) return false;
    return handle(*code, KeyCodeTable::modifierFlags(modifiers));
}

void ShortcutHotkeyCenter::onGlobalPress(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    handleQtKey(key, modifiers);
}

bool ShortcutHotkeyCenter::eventFilter(QObject* watched, QEvent* event) {
    // A key press reaches the window first and is then passed on to its
    // widgets; looking at it only at the window sees each press once.
    if (event->type() == QEvent::KeyPress && metaCast<QWindow>(watched)) {
        const auto* press = static_cast<QKeyEvent*>(event);
        // Returning true swallows the press, so the focused widget never sees a shortcut.
        if (handleQtKey(press->key(), press->modifiers())) return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kivo
