#include "services/media/voice_recorder.h"

#include "platform/media_error.h"
#include "storage/app_cache.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

const QString kDomain = QStringLiteral("voice");

std::optional<QByteArray> readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // A voice clip of a minute is a few hundred kilobytes; anything far
    // beyond that is no clip of ours.
    constexpr qint64 kMaxClipBytes = 16 * 1024 * 1024;
    if (file.size() > kMaxClipBytes) return std::nullopt;
    return file.readAll();
}

// Whole seconds, rounded up, at least 1 and at most the limit: the tick
// that stops at the limit comes a little after it.
int wholeSeconds(double duration) {
    const int seconds = int(std::ceil(duration));
    return std::clamp(seconds, 1, int(VoiceRecorder::kMaxDuration));
}

} // namespace

VoiceRecorder::VoiceRecorder(AudioCaptureDevice& device, QObject* parent)
    : QObject(parent)
    , m_device(device) {
    m_timer.setInterval(kTickMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &VoiceRecorder::tick);
}

VoiceRecorder::~VoiceRecorder() {
    m_timer.stop();
    m_recorder.reset();
    discardFile();
}

void VoiceRecorder::start() {
    m_timer.stop();
    m_limitClip.reset();
    m_recorder.reset();
    discardFile();

    switch (m_device.microphonePermission()) {
    case AudioCaptureDevice::Permission::denied:
        throw MediaError(kDomain, -2, QStringLiteral("未获得麦克风权限，请在系统设置中开启"));
    case AudioCaptureDevice::Permission::notDetermined:
        m_device.requestMicrophoneAccess();
        break;
    case AudioCaptureDevice::Permission::authorized:
        break;
    }

    const QString path = AppCache::voiceDir() + QStringLiteral("/kivo-voice-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                         QStringLiteral(".m4a");
    m_fileURL = path;
    std::unique_ptr<AudioClipRecorder> recorder = m_device.makeRecorder(path);
    // A recorder that will not start leaves the file name set: the next
    // start or cancel removes whatever it wrote.
    if (!recorder->prepareToRecord() || !recorder->record())
        throw MediaError(kDomain, -1, QStringLiteral("无法开始录音"));

    m_recorder = std::move(recorder);
    setRecording(true);
    setElapsed(0);
    m_timer.start();
}

void VoiceRecorder::tick() {
    if (!m_recorder || !m_isRecording) return;
    setElapsed(m_recorder->currentTime());
    if (m_elapsed < kMaxDuration) return;

    // The clip is kept, not lost: the release that follows sends it.
    auto promise = std::make_shared<QPromise<std::optional<VoiceClip>>>();
    promise->start();
    m_limitClip = promise->future();
    auto keep = [](QCoro::Task<std::optional<VoiceClip>> finishing,
                   std::shared_ptr<QPromise<std::optional<VoiceClip>>> into) -> QCoro::Task<> {
        const std::optional<VoiceClip> clip = co_await std::move(finishing);
        into->addResult(clip);
        into->finish();
    };
    keep(finishRecording(), promise);
    Q_EMIT limitReached();
}

QCoro::Task<std::optional<VoiceClip>> VoiceRecorder::finish() {
    if (m_limitClip) {
        QFuture<std::optional<VoiceClip>> kept = *m_limitClip;
        m_limitClip.reset();
        co_await kept;
        co_return kept.resultCount() > 0 ? kept.result() : std::nullopt;
    }
    QCoro::Task<std::optional<VoiceClip>> finishing = finishRecording();
    co_return co_await std::move(finishing);
}

// Takes the recorder and the file out of the fields before the first wait,
// so that a new recording can start meanwhile; after it, nothing of this
// object is touched.
QCoro::Task<std::optional<VoiceClip>> VoiceRecorder::finishRecording() {
    m_timer.stop();
    if (!m_recorder || !m_fileURL) {
        setRecording(false);
        co_return std::nullopt;
    }
    const double duration = std::max(m_recorder->currentTime(), m_elapsed);
    std::unique_ptr<AudioClipRecorder> recorder = std::move(m_recorder);
    const QString path = *m_fileURL;
    m_fileURL.reset();
    setRecording(false);
    setElapsed(0);

    QCoro::Task<> stopping = recorder->stop();
    co_await std::move(stopping);
    recorder.reset();
    if (duration < kMinDuration) {
        QFile::remove(path);
        co_return std::nullopt;
    }
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run(&readWhole, path);
    const std::optional<QByteArray> data = co_await reading;
    QFile::remove(path);
    if (!data || data->size() <= kMinBytes) co_return std::nullopt;
    co_return VoiceClip{*data, wholeSeconds(duration), QFileInfo(path).fileName()};
}

void VoiceRecorder::cancel() {
    m_timer.stop();
    m_limitClip.reset();
    if (m_recorder) {
        // The file goes at once; the recorder is let finish on its own.
        auto settle = [](std::unique_ptr<AudioClipRecorder> recorder) -> QCoro::Task<> {
            QCoro::Task<> stopping = recorder->stop();
            co_await std::move(stopping);
        };
        settle(std::move(m_recorder));
    }
    setRecording(false);
    setElapsed(0);
    discardFile();
}

void VoiceRecorder::discardFile() {
    if (!m_fileURL) return;
    QFile::remove(*m_fileURL);
    m_fileURL.reset();
}

void VoiceRecorder::setRecording(bool recording) {
    if (m_isRecording == recording) return;
    m_isRecording = recording;
    Q_EMIT isRecordingChanged();
}

void VoiceRecorder::setElapsed(double elapsed) {
    if (m_elapsed == elapsed) return;
    m_elapsed = elapsed;
    Q_EMIT elapsedChanged();
}

} // namespace kivo
