#pragma once

#include "services/media/shot_error.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

namespace kivo {

class ScreenCaptureBackend;

// The interactive screenshot: the user picks a region and gets its PNG
// bytes. The store's capture operation decides what to do with them.
class ScreenshotHelper {
public:
    // Shown when the desktop refuses to capture the screen.
    static inline const QString kRefusedHint =
        QStringLiteral("截图失败，请在桌面的系统设置中允许 Kivo 截取屏幕");

    // backend is the desktop's interactive capture; it is not owned.
    explicit ScreenshotHelper(ScreenCaptureBackend& backend);

    // The PNG of the chosen region. Throws ShotError: cancelled when no image
    // was taken, failed with a text otherwise. Nothing blocks the caller's
    // thread; it resumes on it.
    QCoro::Task<QByteArray> captureInteractive();

    // "<private temp folder>/kivo-shot-<seconds>-<8 hex>.png"; not created.
    static QString makeTempFile();

private:
    ScreenCaptureBackend& m_backend;
};

} // namespace kivo
