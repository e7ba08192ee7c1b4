#pragma once

#include "services/shortcuts/shortcut_prefs.h"

#include <QObject>
#include <QPointer>

namespace kivo {

class GlobalKeyGrabber;

// Watches key presses for the three shortcut actions and posts the action's
// notice ("kivo.shortcut.screenshot", "kivo.shortcut.lock",
// "kivo.shortcut.toggleWindow") on AppNoticeCenter in a later turn of the
// GUI thread. Inside the application a filter on the application's windows
// sees the key presses and swallows the ones that were shortcuts; outside
// it, the global key grabber reports the bound combinations.
class ShortcutHotkeyCenter : public QObject {
    Q_OBJECT
public:
    // grabber is the desktop's global key grabber; it is not owned.
    explicit ShortcutHotkeyCenter(GlobalKeyGrabber& grabber, QObject* parent = nullptr);
    ~ShortcutHotkeyCenter() override;

    // (Re)installs the in-application filter and grabs the current bindings
    // system-wide. Call it again after saving new bindings.
    void start();
    // Removes the filter and releases the grabs.
    void stop();
    bool isStarted() const { return m_started; }

    // Whether shortcuts can work while another application is in front:
    // true on X11, false where global grabs are impossible (Wayland).
    bool isTrusted() const;
    // There is no desktop setting that grants key grabs; false says that
    // nothing was opened.
    static bool openAccessibilitySettings();

    // While true (the settings record a binding) every key press is ignored.
    bool isRecording() const { return m_recording; }
    void setRecording(bool recording) { m_recording = recording; }

    // Tests a key press against the bindings (screenshot, lock, toggle
    // window; the first match wins) and posts the action's notice. True
    // when it was a shortcut.
    bool handle(quint16 keyCode, quint64 modifierFlags);

    static QString noticeName(ShortcutAction action) { return ShortcutPrefs::key(action); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onGlobalPress(Qt::Key key, Qt::KeyboardModifiers modifiers);
    bool handleQtKey(int key, Qt::KeyboardModifiers modifiers);

    QPointer<GlobalKeyGrabber> m_grabber;
    bool m_started = false;
    bool m_recording = false;
};

} // namespace kivo
