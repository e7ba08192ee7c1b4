#pragma once

#include "platform/screen_capture_backend.h"

#include <QDBusConnection>

namespace kivo {

// Interactive capture on Linux: the desktop portal's Screenshot request
// (interactive, modal) when the session bus offers the portal, else the
// region picker over a grab of the screen.
class PortalScreenCapture : public ScreenCaptureBackend {
public:
    inline static const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
    inline static const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
    inline static const QString kInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
    inline static const QString kRequestInterface =
        QStringLiteral("org.freedesktop.portal.Request");
    // A portal that never answers is given up on after this long.
    static constexpr int kResponseTimeoutMs = 10 * 60 * 1000;

    explicit PortalScreenCapture(QDBusConnection bus = QDBusConnection::sessionBus());

    // The fallback picker (not owned); none means no fallback.
    void setRegionPicker(ScreenRegionPicker* picker) { m_picker = picker; }

    QCoro::Task<CaptureOutcome> capture(QString pngPath) override;

    // The request object path the portal will use for a handle token.
    static QString requestPath(const QString& uniqueName, const QString& token);

private:
    QCoro::Task<bool> portalPresent();
    QCoro::Task<std::optional<CaptureOutcome>> captureWithPortal(QString pngPath);
    QCoro::Task<CaptureOutcome> captureWithPicker(QString pngPath);

    QDBusConnection m_bus;
    ScreenRegionPicker* m_picker = nullptr;
};

} // namespace kivo
