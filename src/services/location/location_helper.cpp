/*
 * Turns a LocationSource into observable state for one fix at a time. request() clears the old
 * state and starts an attempt. The source answers through onPosition or onFailure, and each of
 * these sets the coordinate, error, locating and needs-settings values through setters that signal
 * only on change. A timed-out attempt is retried through m_retry. fetchCoordinate wraps request()
 * in a coroutine that polls this state until a fix, a settings-only failure or its deadline. The
 * settings launcher and the placeholder picture are static and shared by every instance.
 */
#include "services/location/location_helper.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <qcoro/qcorotimer.h>

namespace kivo {

namespace {

// The clock's zero is its first call: the timer is a function-local static started once, so every
// later reading counts from there.
qint64 steadyMilliseconds() {
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

// Checking the path first lets a desktop without the program report false instead of trying to
// start it.
bool startDetachedIfPresent(const QString& program, const QStringList& arguments) {
    if (QStandardPaths::findExecutable(program).isEmpty()) return false;
    return QProcess::startDetached(program, arguments);
}

// Held in a function-local static so the default exists before any use, and setSettingsLauncher
// can replace it for every instance at once.
LocationHelper::Launcher& settingsLauncher() {
    static LocationHelper::Launcher launcher = startDetachedIfPresent;
    return launcher;
}

} // namespace

QString LocationHelper::servicesOffText() {
    return QStringLiteral(
        "系统定位服务已关闭。请在「设置 › 隐私 › 定位服务」中开启，或改用手动填写坐标。");
}

QString LocationHelper::settingsUnavailableText() {
    return QStringLiteral(
        "无法打开系统的定位设置。请在系统设置中自行开启定位服务，或改用手动填写坐标。");
}

QString LocationHelper::deniedText() {
    return QStringLiteral(
        "未获得定位权限。请在「设置 › 隐私 › 定位服务」中允许「Kivo」，或改用手动填写坐标。");
}

LocationHelper::LocationHelper(std::unique_ptr<LocationSource> source, QObject* parent)
    : LocationHelper(std::move(source), Options{}, parent) {
}

LocationHelper::LocationHelper(std::unique_ptr<LocationSource> source, Options options,
                               QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_options(std::move(options)) {
    // Options without a clock fall back to the process's monotonic milliseconds, so now() always
    // has a clock to call.
    if (!m_options.clock) m_options.clock = steadyMilliseconds;
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &LocationHelper::startAttempt);
    // A null source gets no connections; request() then reports the services as off.
    if (m_source) {
        connect(m_source.get(), &LocationSource::positionUpdated, this,
                &LocationHelper::onPosition);
        connect(m_source.get(), &LocationSource::failed, this, &LocationHelper::onFailure);
    }
}

LocationHelper::~LocationHelper() = default;

qint64 LocationHelper::now() const {
    return m_options.clock();
}

// Clearing the old coordinate before starting matters to fetchCoordinate: otherwise it would
// return the previous fix at once.
void LocationHelper::request() {
    m_retry.stop();
    setError(QString());
    setNeedsSettings(false);
    setCoordinate(std::nullopt);
    setLocating(true);
    // No source, or one that is not available, ends the request at once. needsSettings together
    // with a non-empty error is also what makes fetchCoordinate give up.
    if (!m_source || !m_source->isAvailable()) {
        setLocating(false);
        setNeedsSettings(true);
        setError(servicesOffText());
        return;
    }
    startAttempt();
}

// The start time is kept so that a timeout can tell how much of this attempt's time is left.
void LocationHelper::startAttempt() {
    if (!m_source) return;
    m_attemptStartedAt = now();
    m_source->requestUpdate(int(m_options.attemptTimeout.count()));
}

void LocationHelper::onPosition(double latitude, double longitude) {
    // A fix that arrives while a retry is waiting cancels that retry.
    m_retry.stop();
    setLocating(false);
    setError(QString());
    setNeedsSettings(false);
    setCoordinate(QPointF(latitude, longitude));
}

void LocationHelper::onFailure(LocationSource::Failure failure, const QString& description) {
    switch (failure) {
    case LocationSource::Failure::accessDenied:
        m_retry.stop();
        setLocating(false);
        setNeedsSettings(true);
        setError(deniedText());
        break;
    case LocationSource::Failure::closed:
        m_retry.stop();
        setLocating(false);
        setNeedsSettings(true);
        setError(servicesOffText());
        break;
    case LocationSource::Failure::timeout: {
        // The position is not known yet: ask again, but only once this
        // attempt's own time is up, so a source that gives up at once is
        // not asked in a loop.
        setError(QString());
        setLocating(true);
        // With attemptTimeout 10000 ms and a failure after 300 ms, the wait is 9700 ms. A failure
        // after 12000 ms gives 0, so the retry starts at once. The min keeps the wait within one
        // attempt's time even if elapsed comes out negative.
        const qint64 elapsed = now() - m_attemptStartedAt;
        const qint64 wait = std::max<qint64>(0, m_options.attemptTimeout.count() - elapsed);
        m_retry.start(int(std::min<qint64>(wait, m_options.attemptTimeout.count())));
        break;
    }
    // Unlike the other failures, this one leaves needsSettings unset, so fetchCoordinate keeps
    // polling until its deadline.
    case LocationSource::Failure::other:
        m_retry.stop();
        setLocating(false);
        setError(QStringLiteral("定位失败：") + description);
        break;
    }
}

QCoro::Task<std::optional<QPointF>>
LocationHelper::fetchCoordinate(std::chrono::milliseconds timeout) {
    // The helper may be destroyed during a sleep, so after the first wait every access goes
    // through self.
    QPointer<LocationHelper> self(this);
    request();
    // With a 3000 ms timeout and the 100 ms default poll, the loop checks about thirty times
    // before it returns.
    const qint64 deadline = now() + timeout.count();
    const std::chrono::milliseconds poll = m_options.pollInterval;
    while (true) {
        if (!self) co_return std::nullopt;
        if (self->now() >= deadline) co_return self->m_coordinate;
        if (self->m_coordinate) co_return self->m_coordinate;
        // Failures that only the settings can fix end the wait early. Other errors, and pending
        // retries, keep it going.
        if (!self->m_error.isEmpty() && self->m_needsSettings) co_return std::nullopt;
        co_await QCoro::sleepFor(poll);
    }
}

bool LocationHelper::openLocationSettings() {
    const Launcher& launch = settingsLauncher();
    // An empty launcher means no way to open settings, reported as false.
    if (!launch) return false;
    return launch(QString::fromLatin1(kSettingsProgram), {QString::fromLatin1(kSettingsPage)});
}

void LocationHelper::setSettingsLauncher(Launcher launcher) {
    // Passing an empty launcher restores the default one.
    settingsLauncher() = launcher ? std::move(launcher) : Launcher(startDetachedIfPresent);
}

QByteArray LocationHelper::mapPlaceholderPNG() {
    QImage image(240, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that painting has ended before the image is
        // encoded below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.fillRect(image.rect(),
                         QColor::fromRgbF(5 / 255.0f, 173 / 255.0f, 138 / 255.0f, 0.18f));
        QFont font = painter.font();
        font.setPixelSize(14);
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        painter.setPen(QColor(Qt::darkGray));
        // The 24-pixel band from y 48 to 72 centres the text vertically in the 120-pixel picture.
        painter.drawText(QRect(0, 48, 240, 24), Qt::AlignCenter, QStringLiteral("位置"));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
    return bytes;
}

// Each setter returns early when the value is unchanged, so its signal fires only on a real
// change.
void LocationHelper::setCoordinate(std::optional<QPointF> value) {
    if (value == m_coordinate) return;
    m_coordinate = value;
    Q_EMIT coordinateChanged();
}

void LocationHelper::setError(const QString& text) {
    if (text == m_error) return;
    m_error = text;
    Q_EMIT errorChanged();
}

void LocationHelper::setLocating(bool on) {
    if (on == m_isLocating) return;
    m_isLocating = on;
    Q_EMIT isLocatingChanged();
}

void LocationHelper::setNeedsSettings(bool on) {
    if (on == m_needsSettings) return;
    m_needsSettings = on;
    Q_EMIT needsSettingsChanged();
}

} // namespace kivo
