/*
 * DesktopServices owns the Linux back-ends and the services built over them. Each accessor makes
 * its objects on the first call and keeps them for the object's life. A service is constructed
 * with a reference to its back-end, so the destructor resets the services first, and the back-ends
 * are destroyed afterwards with the members. settings() goes through three accessors, so it can
 * create the notifier, the shortcuts and the login helper.
 */
#include "app/desktop_services.h"

#include "platform/linux/desktop_file_revealer.h"
#include "platform/linux/freedesktop_notification_backend.h"
#include "platform/linux/portal_screen_capture.h"
#include "platform/linux/qt_audio_capture_device.h"
#include "platform/linux/qt_audio_clip_player.h"
#include "platform/linux/unavailable_speech_recognizer.h"
#include "platform/linux/xcb_key_grabber.h"
#include "platform/linux/xdg_autostart_entry.h"
#include "services/launch_at_login/launch_at_login_helper.h"
#include "services/media/screenshot_helper.h"
#include "services/notifications/desktop_notify.h"
#include "services/shortcuts/shortcut_hotkey_center.h"
#include "views/common/rounded_desktop_banner.h"
#include "views/common/screenshot_selection_overlay.h"

namespace kivo {

DesktopServices::DesktopServices() = default;

// The services go before the back-ends they use.
DesktopServices::~DesktopServices() {
    // The services are reset explicitly here; the back-ends they referenced are destroyed only
    // after this body, as members.
    m_launchAtLogin.reset();
    m_shortcuts.reset();
    m_screenshots.reset();
    m_banner.reset();
    m_notify.reset();
}

FileRevealer& DesktopServices::fileRevealer() {
    if (!m_fileRevealer) m_fileRevealer = std::make_unique<DesktopFileRevealer>();
    return *m_fileRevealer;
}

DesktopNotify& DesktopServices::notify() {
    if (!m_notify) {
        // The back-end exists before the notifier that takes it, and the banner is built over the
        // notifier and then set as its presenter. All four are made together, once.
        m_notificationBackend = std::make_unique<FreedesktopNotificationBackend>();
        m_notify = std::make_unique<DesktopNotify>(*m_notificationBackend);
        m_banner = std::make_unique<RoundedDesktopBanner>(*m_notify);
        m_notify->setBannerPresenter(m_banner.get());
    }
    return *m_notify;
}

ScreenshotHelper& DesktopServices::screenshots() {
    if (!m_screenshots) {
        m_regionPicker = std::make_unique<ScreenshotOverlayPicker>();
        m_screenCapture = std::make_unique<PortalScreenCapture>();
        // The picker is attached before the helper is built over the capture.
        m_screenCapture->setRegionPicker(m_regionPicker.get());
        m_screenshots = std::make_unique<ScreenshotHelper>(*m_screenCapture);
    }
    return *m_screenshots;
}

ShortcutHotkeyCenter& DesktopServices::shortcuts() {
    if (!m_shortcuts) {
        m_keyGrabber = std::make_unique<XcbKeyGrabber>();
        m_shortcuts = std::make_unique<ShortcutHotkeyCenter>(*m_keyGrabber);
    }
    return *m_shortcuts;
}

LaunchAtLoginHelper& DesktopServices::launchAtLogin() {
    if (!m_launchAtLogin) {
        m_loginItems = std::make_unique<XdgAutostartEntry>();
        m_launchAtLogin = std::make_unique<LaunchAtLoginHelper>(*m_loginItems);
    }
    return *m_launchAtLogin;
}

VoiceBackends DesktopServices::voice() {
    // Microphone and recogniser are each made once and shared. The player factory makes a new
    // player on every call.
    if (!m_microphone) m_microphone = std::make_unique<QtAudioCaptureDevice>();
    if (!m_speech) m_speech = std::make_unique<UnavailableSpeechRecognizer>();
    return {*m_microphone, *m_speech, [] { return std::make_unique<QtAudioClipPlayer>(); }};
}

SettingsDesktop DesktopServices::settings() {
    // Calling settings() may create all three services and their back-ends.
    return {notify(), shortcuts(), launchAtLogin()};
}

} // namespace kivo
