#pragma once

#include "services/media/shot_error.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

namespace kivo {

class ScreenCaptureBackend;
class ScreenRegionPicker;

// The interactive screenshot: the user picks a region and gets its PNG
// bytes. The store's capture operation decides what to do with them.
namespace ScreenshotHelper {

// Shown when the desktop refuses to capture the screen.
inline const QString kRefusedHint =
    QStringLiteral("截图失败，请在桌面的系统设置中允许 Kivo 截取屏幕");

// The PNG of the chosen region. Throws ShotError: cancelled when no image
// was taken, failed with a text otherwise. Nothing blocks the caller's
// thread; it resumes on it.
QCoro::Task<QByteArray> captureInteractive();

// "<private temp folder>/kivo-shot-<seconds>-<8 hex>.png"; not created.
QString makeTempFile();

// The capture backend: the desktop portal, else the region picker, unless a
// test set another (not owned; nullptr restores the default).
void setBackend(ScreenCaptureBackend* backend);
ScreenCaptureBackend& backend();
// The shell's region picker for the default backend (not owned).
void setRegionPicker(ScreenRegionPicker* picker);

} // namespace ScreenshotHelper

} // namespace kivo
