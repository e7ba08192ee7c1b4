/*
 * Runs an interactive screen capture through the desktop backend into a private temporary PNG. The
 * file is read and deleted off the calling thread. The backend's outcome and the read are turned
 * into either the image bytes or a ShotError. Cancelling, a missing file and an empty file all
 * count as cancelled; refusals and read errors count as failed.
 */
#include "services/media/screenshot_helper.h"

#include "platform/screen_capture_backend.h"
#include "storage/app_cache.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <QCoroFuture>

namespace kivo {

namespace {

// What reading the captured file gave.
struct ReadResult {
    bool exists = false;
    bool readable = false;
    QString error;
    QByteArray bytes;
};

// A screen capture is a few megabytes; anything far beyond is not ours.
constexpr qint64 kMaxCaptureBytes = 512LL * 1024 * 1024;

// Runs on the thread pool. The file is deleted only after a complete read; on any error it is left
// in place.
ReadResult readAndRemove(const QString& path) {
    ReadResult result;
    QFile file(path);
    if (!file.exists()) return result;
    result.exists = true;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    // Checked before readAll, so an outsized file is never loaded into memory.
    if (file.size() > kMaxCaptureBytes) {
        result.error = QStringLiteral("截图文件过大");
        return result;
    }
    result.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    result.readable = true;
    file.close();
    QFile::remove(path);
    return result;
}

} // namespace

ScreenshotHelper::ScreenshotHelper(ScreenCaptureBackend& backend)
    : m_backend(backend) {
}

QString ScreenshotHelper::makeTempFile() {
    // Only the name part of what AppCache::makeTempFile returns is kept and placed under
    // AppCache::tempDir().
    const QString name =
        QFileInfo(AppCache::makeTempFile(QStringLiteral("shot"), QStringLiteral("png"))).fileName();
    return AppCache::tempDir() + u'/' + name;
}

QCoro::Task<QByteArray> ScreenshotHelper::captureInteractive() {
    // The path is fixed before the wait, because the backend writes to it and the reader below
    // reads it back.
    const QString path = makeTempFile();
    // Nothing of this object is touched after the first wait.
    QCoro::Task<CaptureOutcome> capturing = m_backend.capture(path);
    const CaptureOutcome outcome = co_await std::move(capturing);
    switch (outcome.kind) {
    case CaptureOutcome::Kind::cancelled:
        throw ShotError::cancelled();
    case CaptureOutcome::Kind::refused:
        throw ShotError::failed(kRefusedHint);
    case CaptureOutcome::Kind::unavailable:
        throw ShotError::failed(outcome.error);
    case CaptureOutcome::Kind::finished:
        break;
    }
    QFuture<ReadResult> reading = QtConcurrent::run(readAndRemove, path);
    const ReadResult read = co_await reading;
    // A capture that reports finished but left no file, or an empty one, is treated as a
    // cancellation, not a failure.
    if (!read.exists) throw ShotError::cancelled();
    if (!read.readable) throw ShotError::failed(read.error);
    if (read.bytes.isEmpty()) throw ShotError::cancelled();
    co_return read.bytes;
}

} // namespace kivo
