/*
 * Takes a screenshot into a PNG path. It prefers the Screenshot portal on the session bus and
 * falls back to a region picker when the portal is absent or its call fails. capture probes for
 * the portal, captureWithPortal sends the request and waits for its Response signal, and
 * captureWithPicker asks m_picker for an image and encodes it on a worker thread. Each route ends
 * in a CaptureOutcome of finished, cancelled or refused, or unavailable when no picker is set.
 */
#include "platform/linux/portal_screen_capture.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>
#include <QtConcurrent>

#include <chrono>

#include <QCoroDBusPendingCall>
#include <QCoroFuture>
#include <QCoroSignal>

namespace kivo {

namespace {

// Receives the portal's answer to one request.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void answered(uint response, const QVariantMap& results);
public slots:
    // Relays the bus signal, which arrives through the string-based SLOT connection, as a typed
    // signal that qCoro can await.
    void onResponse(uint response, const QVariantMap& results) { emit answered(response, results); }
};

// Subscribes the receiver to Response signals from the portal on one request object path. The
// result says whether the subscription was made.
bool listens(QDBusConnection& bus, const QString& path, PortalResponse* receiver) {
    return bus.connect(PortalScreenCapture::kService, path, PortalScreenCapture::kRequestInterface,
                       QStringLiteral("Response"), receiver, SLOT(onResponse(uint, QVariantMap)));
}

// Runs on a worker thread through QtConcurrent and names the PNG format explicitly.
bool writePng(const QImage& image, const QString& path) {
    return image.save(path, "PNG");
}

} // namespace

PortalScreenCapture::PortalScreenCapture(QDBusConnection bus)
    : m_bus(std::move(bus)) {
}

// Predicts the request object path the portal will use: the unique name loses its leading colon
// and has its dots turned into underscores. So ":1.42" with token "kivo0000abcd" gives kPath +
// "/request/1_42/kivo0000abcd".
QString PortalScreenCapture::requestPath(const QString& uniqueName, const QString& token) {
    QString sender = uniqueName;
    if (sender.startsWith(u':')) sender.remove(0, 1);
    sender.replace(u'.', u'_');
    return kPath + QStringLiteral("/request/") + sender + u'/' + token;
}

// The portal counts as present when its name has an owner, or when the bus can start it on demand.
// No bus means absent.
QCoro::Task<bool> PortalScreenCapture::portalPresent() {
    if (!m_bus.isConnected()) co_return false;
    QDBusMessage hasOwner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    hasOwner << kService;
    QDBusPendingCall ownerCall = m_bus.asyncCall(hasOwner);
    const QDBusMessage owner = co_await ownerCall;
    if (owner.type() == QDBusMessage::ReplyMessage && !owner.arguments().isEmpty() &&
        owner.arguments().constFirst().toBool())
        co_return true;
    QDBusPendingCall listCall = m_bus.asyncCall(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
    const QDBusMessage list = co_await listCall;
    co_return list.type() == QDBusMessage::ReplyMessage && !list.arguments().isEmpty() &&
        list.arguments().constFirst().toStringList().contains(kService);
}

QCoro::Task<std::optional<CaptureOutcome>> PortalScreenCapture::captureWithPortal(QString pngPath) {
    const QString token =
        QStringLiteral("kivo%1").arg(QRandomGenerator::system()->generate(), 8, 16, QChar(u'0'));
    PortalResponse response;
    // Listening before asking: the answer may come before the call returns.
    const QString expected = requestPath(m_bus.baseService(), token);
    listens(m_bus, expected, &response);

    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Screenshot"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("interactive"), true);
    options.insert(QStringLiteral("modal"), true);
    call << QString() << options;
    QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return std::nullopt; // no Screenshot portal after all: our own picker
    // The portal returns its actual request handle. When it differs from the predicted path, the
    // response is also listened for there.
    const QString handle = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    if (!handle.isEmpty() && handle != expected) listens(m_bus, handle, &response);

    // No answer within kResponseTimeoutMs counts as cancelled.
    const auto answer = co_await qCoro(&response, &PortalResponse::answered,
                                       std::chrono::milliseconds(kResponseTimeoutMs));
    if (!answer) co_return CaptureOutcome{CaptureOutcome::Kind::cancelled, {}};
    const auto& [code, results] = *answer;
    // Response 1 is the portal's user-cancelled code. Any other non-zero code is reported as
    // refused.
    if (code == 1) co_return CaptureOutcome{CaptureOutcome::Kind::cancelled, {}};
    if (code != 0) co_return CaptureOutcome{CaptureOutcome::Kind::refused, {}};
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    // A result without a local file URI still reports finished, with nothing copied to pngPath.
    if (!uri.isLocalFile()) co_return CaptureOutcome{CaptureOutcome::Kind::finished, {}};
    // The portal's own file stays where the desktop put it; we take a copy.
    QFile::copy(uri.toLocalFile(), pngPath);
    co_return CaptureOutcome{CaptureOutcome::Kind::finished, {}};
}

QCoro::Task<CaptureOutcome> PortalScreenCapture::captureWithPicker(QString pngPath) {
    // Without a picker the outcome is unavailable, carrying a message for the user.
    if (!m_picker)
        co_return CaptureOutcome{CaptureOutcome::Kind::unavailable,
                                 QStringLiteral("没有可用的截图工具")};
    QCoro::Task<std::optional<QImage>> picking = m_picker->pickRegion();
    const std::optional<QImage> region = co_await std::move(picking);
    // A declined pick or a null image counts as cancelled.
    if (!region || region->isNull()) co_return CaptureOutcome{CaptureOutcome::Kind::cancelled, {}};
    QFuture<bool> writing = QtConcurrent::run(writePng, *region, pngPath);
    // Awaiting the future keeps the main thread free while the PNG is encoded and written.
    co_await writing;
    co_return CaptureOutcome{CaptureOutcome::Kind::finished, {}};
}

QCoro::Task<CaptureOutcome> PortalScreenCapture::capture(QString pngPath) {
    QCoro::Task<bool> probing = portalPresent();
    // A portal that is present but fails the Screenshot call yields nullopt and falls through to
    // the picker. A cancel or refusal from the portal is final.
    if (co_await std::move(probing)) {
        QCoro::Task<std::optional<CaptureOutcome>> viaPortal = captureWithPortal(pngPath);
        if (const std::optional<CaptureOutcome> outcome = co_await std::move(viaPortal))
            co_return *outcome;
    }
    QCoro::Task<CaptureOutcome> viaPicker = captureWithPicker(pngPath);
    co_return co_await std::move(viaPicker);
}

} // namespace kivo

#include "portal_screen_capture.moc"
