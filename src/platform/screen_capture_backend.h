#pragma once

#include <QImage>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace kivo {

// How an interactive capture ended.
struct CaptureOutcome {
    enum class Kind {
        finished,    // the capture ended; the image is at the path, unless none was taken
        cancelled,   // the user dismissed the selection
        refused,     // the desktop refused to capture the screen
        unavailable, // no way to capture was found or it could not be started
    };
    Kind kind = Kind::finished;
    QString error; // the system's text, for unavailable
};

// The desktop's interactive screen capture: the user picks a region, and its
// PNG is written to the given path (which does not exist yet).
class ScreenCaptureBackend {
public:
    virtual ~ScreenCaptureBackend() = default;
    virtual QCoro::Task<CaptureOutcome> capture(QString pngPath) = 0;
};

// Our own selection over a grab of the screen, for desktops without a capture
// service: the chosen region, or none when the user cancelled. The shell
// provides it (a full-screen overlay window).
class ScreenRegionPicker {
public:
    virtual ~ScreenRegionPicker() = default;
    virtual QCoro::Task<std::optional<QImage>> pickRegion() = 0;
};

} // namespace kivo
