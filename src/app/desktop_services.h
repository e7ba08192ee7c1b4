#pragma once

#include "platform/voice_backends.h"
#include "views/settings/settings_panes_more.h"

#include <memory>

namespace kivo {

class DesktopFileRevealer;
class DesktopNotify;
class FileRevealer;
class FreedesktopNotificationBackend;
class LaunchAtLoginHelper;
class PortalScreenCapture;
class QtAudioCaptureDevice;
class RoundedDesktopBanner;
class ScreenshotHelper;
class ScreenshotOverlayPicker;
class ShortcutHotkeyCenter;
class UnavailableSpeechRecognizer;
class XcbKeyGrabber;
class XdgAutostartEntry;

// The one place that chooses the desktop's back-ends: the Linux ones, and
// the services built over them. Each is made on first use and kept for the
// whole run; the app hands them to the stores and views that need them.
class DesktopServices {
public:
    DesktopServices();
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    FileRevealer& fileRevealer();
    // Notifications over the session bus, with the app's own banner.
    DesktopNotify& notify();
    // The portal's capture, else our own selection over the screen.
    ScreenshotHelper& screenshots();
    ShortcutHotkeyCenter& shortcuts();
    LaunchAtLoginHelper& launchAtLogin();
    VoiceBackends voice();
    SettingsDesktop settings();

private:
    std::unique_ptr<DesktopFileRevealer> m_fileRevealer;
    std::unique_ptr<FreedesktopNotificationBackend> m_notificationBackend;
    std::unique_ptr<DesktopNotify> m_notify;
    std::unique_ptr<RoundedDesktopBanner> m_banner;
    std::unique_ptr<ScreenshotOverlayPicker> m_regionPicker;
    std::unique_ptr<PortalScreenCapture> m_screenCapture;
    std::unique_ptr<ScreenshotHelper> m_screenshots;
    std::unique_ptr<XcbKeyGrabber> m_keyGrabber;
    std::unique_ptr<ShortcutHotkeyCenter> m_shortcuts;
    std::unique_ptr<XdgAutostartEntry> m_loginItems;
    std::unique_ptr<LaunchAtLoginHelper> m_launchAtLogin;
    std::unique_ptr<QtAudioCaptureDevice> m_microphone;
    std::unique_ptr<UnavailableSpeechRecognizer> m_speech;
};

} // namespace kivo
