/*
 * Carries out a mini program's request, uploadFile and downloadFile calls over one
 * QNetworkAccessManager whose jar keeps no cookies, turning each into a MiniCallResult. request,
 * upload and download check their options and build a QNetworkRequest, then hand it to exchange.
 * exchange waits in acquire for one of maxInFlight slots, sends the request, bounds the reply in
 * memory or streams it into a file, and releases the slot. All downloads of the program share one
 * DownloadSpace, so together they stay within maxDownloadTotalBytes. Destruction sets m_closing,
 * resumes every queued waiter and aborts the open replies, so each pending call ends with closed
 * set.
 */
#include "services/mini_programs/mini_bridge_network.h"

#include "network/cookie_store.h"
#include "services/http/reply_size_limit.h"
#include "util/log.h"
#include "util/text_util.h"
#include "json/json_readers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

namespace kivo {

namespace {

// The failure text used when a reply passes its byte bound.
constexpr const char* kTooLarge = "response too large";
const QString kSpaceFull = QStringLiteral("小程序下载空间已满");
// How much a reply streamed into a file may hold unread.
constexpr qint64 kStreamBufferBytes = 256 * 1024;

// Keeps no cookie: answers cannot plant any, and none rides along.
class NoCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    // The jar neither gives nor stores cookies, so any cookie a request carries is a header set on
    // it explicitly.
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// Accepts only a valid http or https URL with a host, with the scheme compared ignoring case; file
// URLs, data URLs and host-less URLs fail.
bool isWebURL(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// An HTTP token (a method or a header name): nothing a page could use to
// write a line of its own into the request.
bool isToken(const QByteArray& text) {
    // Besides letters and digits, only these characters pass. For example, "X-Trace_1" passes,
    // while "Bad Name", "a:b" and the empty text fail.
    static const QByteArray extra("!#$%&'*+-.^_`|~");
    if (text.isEmpty()) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               extra.contains(c);
    });
}

bool isHeaderValue(const QByteArray& value) {
    // CR or LF would start a new header line, so a value containing either of them, or NUL, is
    // refused.
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

std::optional<QString> headerText(const QJsonValue& value) {
    // Only strings and numbers become header values; a boolean, null, array or object drops that
    // header.
    if (value.isString()) return value.toString();
    if (value.isDouble()) return stringFlex(value);
    return std::nullopt;
}

QString utf8OrEmpty(const QByteArray& bytes) {
    // Invalid UTF-8 gives empty text rather than replacement characters.
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : QString();
}

// The upload's bytes: a regular file inside the program's download folder,
// by its canonical path, within the bound. Nothing otherwise.
std::optional<QByteArray> readUploadFile(const QString& path, const QString& downloadFolder,
                                         qint64 maxBytes) {
    // Both paths are resolved through symlinks and "..", and the file must lie strictly below the
    // folder. The folder itself, a sibling such as folder-x, or a link leading outside all fail,
    // as does a missing path, whose canonical form is empty.
    const QString folder = QFileInfo(downloadFolder).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (folder.isEmpty() || canonical.isEmpty() || !canonical.startsWith(folder + u'/'))
        return std::nullopt;
    QFile file(canonical);
    if (!QFileInfo(canonical).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    // The size is checked before reading, and the read takes at most one byte past the bound, so a
    // file that grew after the check is still refused.
    if (file.size() > maxBytes) return std::nullopt;
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) return std::nullopt;
    return bytes;
}

// What the folder's regular files hold, but for those still being written.
qint64 keptBytes(const QString& folder, const QSet<QString>& writing) {
    // Only the folder's own files count, not its subfolders, and symlinks are skipped. Files still
    // being written are left out because their bytes already count under DownloadSpace::writing.
    qint64 bytes = 0;
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& file : files)
        if (!writing.contains(file.absoluteFilePath())) bytes += file.size();
    return bytes;
}

// Makes the folder and those above it up to the root, for the owner alone.
void makePrivateFolder(const QString& root, const QString& folder) {
    // mkpath creates every missing level, but only the root and the program's folder are
    // restricted to the owner. A failed mkpath shows up later, when the file cannot be created.
    QDir().mkpath(folder);
    for (const QString& path : {root, folder})
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A new private file "dl_<ms>" in the folder, "_2", "_3"… when taken.
std::unique_ptr<QFile> newDownloadFile(const QString& folder, qint64 ms) {
    // NewOnly fails when the name is taken, so two downloads in the same millisecond get dl_<ms>
    // and dl_<ms>_2. After 999 clashes the result is null.
    const QString stem = folder + QStringLiteral("/dl_") + QString::number(ms);
    for (int n = 1; n < 1000; ++n) {
        auto file = std::make_unique<QFile>(n == 1 ? stem : stem + u'_' + QString::number(n));
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file->setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            return file;
        }
        if (!file->exists()) return file; // not a name clash: the folder refuses
    }
    return nullptr;
}

} // namespace

// The outcome of one exchange. At most one of status and error is set; the flags and writeError
// tell a cut reply apart.
struct MiniBridgeNetwork::Exchange {
    // Set when the network part closed before or during the exchange; the other fields then mean
    // nothing.
    bool closed = false;
    std::optional<int> status;
    QByteArray body;
    bool tooLarge = false;
    bool spaceFull = false;
    qint64 written = 0; // bytes streamed into the sink and counted in its space
    QString error;      // a transport failure's text; empty when an answer came
    QString writeError;
};

// The room of one program's downloads: what its kept files hold, as last
// measured, and what its running downloads have written since they began.
struct MiniBridgeNetwork::DownloadSpace {
    // room goes negative when the kept files already exceed total, and download refuses at zero or
    // below. Example: with total 100 MB, kept 70 MB and writing 20 MB, room is 10 MB.
    qint64 total = 0;
    qint64 kept = 0;
    qint64 writing = 0;
    qint64 room() const { return total - kept - writing; }
};

MiniBridgeNetwork::MiniBridgeNetwork(QString appId, MiniNetworkLimits limits,
                                     std::function<qint64()> nowMs, QObject* parent)
    : QObject(parent)
    , m_downloadFolder(downloadFolder(appId))
    , m_limits(limits)
    , m_space(std::make_shared<DownloadSpace>())
    , m_nowMs(std::move(nowMs)) {
    // The space is held through shared_ptr, so running exchanges share it and their handlers
    // update the one copy.
    m_space->total = m_limits.maxDownloadTotalBytes;
    m_network = new QNetworkAccessManager(this);
    m_network->setCookieJar(new NoCookieJar(m_network));
}

MiniBridgeNetwork::~MiniBridgeNetwork() {
    // Every waiting call resumes here, sees the flag and ends unanswered.
    m_closing = true;
    while (!m_waiting.empty()) {
        const std::coroutine_handle<> waiting = m_waiting.front();
        m_waiting.pop_front();
        waiting.resume();
    }
    // Aborting the open replies lets their waiting exchanges resume, see m_closing and return with
    // closed set.
    for (const QPointer<QNetworkReply>& reply : std::as_const(m_replies))
        if (reply) reply->abort();
}

// Waits in queue order until fewer than maxInFlight calls are running, re-checking the condition
// after every wake-up, and then takes a slot. It returns false, without taking a slot, when the
// object is destroyed or closing; release must then not be called.
QCoro::Task<bool> MiniBridgeNetwork::acquire() {
    const QPointer<MiniBridgeNetwork> self(this);
    while (self && !m_closing && m_inFlight >= m_limits.maxInFlight)
        co_await SlotWait{this};
    if (!self || m_closing) co_return false;
    ++m_inFlight;
    co_return true;
}

void MiniBridgeNetwork::release() {
    // Must pair with a successful acquire. The first waiter resumes inside this call, so it claims
    // the freed slot before any other caller can.
    --m_inFlight;
    // The first waiting call takes the slot now.
    if (m_waiting.empty()) return;
    const std::coroutine_handle<> waiting = m_waiting.front();
    m_waiting.pop_front();
    waiting.resume();
}

// With a null sink the body is held in memory up to maxBytes by limitReplySize. With a sink each
// piece is written to the file, checked against maxBytes and the shared room. The handlers capture
// result by reference, and result lives in this coroutine frame.
QCoro::Task<MiniBridgeNetwork::Exchange>
MiniBridgeNetwork::exchange(QNetworkRequest request, QByteArray verb, QByteArray body,
                            qint64 maxBytes, QFile* sink, std::shared_ptr<DownloadSpace> space) {
    const QPointer<MiniBridgeNetwork> self(this);
    Exchange result;
    QCoro::Task<bool> acquiring = acquire();
    if (!co_await std::move(acquiring)) {
        result.closed = true;
        co_return result;
    }
    // The reply is tracked so that the destructor can abort it.
    QNetworkReply* reply = m_network->sendCustomRequest(request, verb, body);
    m_replies.append(reply);
    // In memory the shared bound takes the body as it arrives; into a file the
    // body is written as it arrives, with the same bound on what the reply holds.
    std::shared_ptr<const LimitedBody> limited;
    // These are shared pointers because the handler lambdas are copied into the reply's
    // connections, and every copy must see the same flag and count.
    const auto streamExceeded = std::make_shared<bool>(false);
    const auto written = std::make_shared<qint64>(0);
    // Takes a piece of the body into the file: false, with the reason noted,
    // when it is past the download's bound or the space's room.
    const auto take = [sink, &result, maxBytes, written, streamExceeded,
                       space](const QByteArray& piece) {
        // A piece that would push the total written past maxBytes is refused whole; for example,
        // with a 10 MB bound and 9.9 MB written, a 256 KB piece fails. The room check covers the
        // bytes that every download of the program is writing.
        if (*written + piece.size() > maxBytes) {
            *streamExceeded = true;
            return false;
        }
        if (space && piece.size() > space->room()) {
            result.spaceFull = true;
            return false;
        }
        if (sink->write(piece) != piece.size()) {
            result.writeError = sink->errorString();
            return false;
        }
        *written += piece.size();
        if (space) space->writing += piece.size();
        return true;
    };
    if (sink) {
        // Bounding the read buffer keeps at most kStreamBufferBytes of the reply unread in memory
        // while the file writes keep up.
        reply->setReadBufferSize(kStreamBufferBytes);
        // When the declared Content-Length already exceeds the bound or the room, the reply is
        // aborted at once, which ends the wait below. Without a declared length, the body is
        // checked as it arrives.
        connect(reply, &QNetworkReply::metaDataChanged, reply,
                [reply, maxBytes, streamExceeded, space, &result] {
                    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
                    if (*streamExceeded || result.spaceFull || !length.isValid()) return;
                    if (length.toLongLong() > maxBytes)
                        *streamExceeded = true;
                    else if (space && length.toLongLong() > space->room())
                        result.spaceFull = true;
                    else
                        return;
                    reply->abort();
                });
        connect(reply, &QNetworkReply::readyRead, reply, [reply, &result, streamExceeded, take] {
            const QByteArray chunk = reply->readAll();
            // The chunk is read even after a cut so that the buffer drains; the first refused
            // piece aborts the reply.
            if (*streamExceeded || result.spaceFull || !result.writeError.isEmpty()) return;
            if (!take(chunk)) reply->abort();
        });
    } else {
        limited = limitReplySize(reply, maxBytes);
    }
    co_await reply;
    // The handlers hold this frame's result: none may run once it is gone.
    QObject::disconnect(reply, &QNetworkReply::readyRead, nullptr, nullptr);
    QObject::disconnect(reply, &QNetworkReply::metaDataChanged, nullptr, nullptr);
    // While closing, m_replies and the slot count belong to an object that is being destroyed, so
    // nothing more is touched.
    if (!self || m_closing) {
        result.closed = true;
        co_return result;
    }
    m_replies.removeAll(reply);
    reply->deleteLater();
    release();

    // A reply that was cut fails even if a status arrived, because status is read only when
    // nothing cut it.
    result.tooLarge = limited ? limited->exceeded : *streamExceeded;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool cut = result.tooLarge || result.spaceFull || !result.writeError.isEmpty();
    if (status.isValid() && !cut) {
        result.status = status.toInt();
        if (limited) {
            result.body = limited->bytes;
        } else {
            // Bytes still in the reply's buffer after the last readyRead are written here. If that
            // fails, tooLarge, spaceFull or writeError is set after status, so callers check those
            // as well.
            take(reply->readAll());
            result.tooLarge = *streamExceeded;
        }
    } else if (!status.isValid() && !cut) {
        // No status and no cut means the transport itself failed, for example through a connection
        // error, a timeout or an abort.
        result.error = reply->errorString();
    }
    result.written = *written;
    co_return result;
}

QCoro::Task<MiniCallResult> MiniBridgeNetwork::request(QJsonObject options) {
    const QPointer<MiniBridgeNetwork> self(this);
    const QString address =
        resolveRequestURL(stringFlex(options.value(u"url")).value_or(QString()));
    const QUrl url(address);
    if (address.isEmpty() || !isWebURL(url))
        co_return MiniCallResult::failure(QStringLiteral("url required"));
    const QByteArray method =
        stringFlex(options.value(u"method")).value_or(QStringLiteral("GET")).toUpper().toUtf8();
    // The method is uppercased before the token check, so "post" is sent as POST.
    if (!isToken(method)) co_return MiniCallResult::failure(QStringLiteral("method invalid"));

    QNetworkRequest request(url);
    request.setTransferTimeout(int(m_limits.requestTimeout.count()));
    request.setRawHeader("Content-Type", "application/json; charset=UTF-8");
    // Only the API origin receives the user's cookie, and its redirects must stay on that origin.
    // Other hosts may redirect anywhere except from https to http.
    const bool cookie = isApiOrigin(url);
    if (cookie)
        if (const auto header = CookieStore::shared().cookieHeader())
            request.setRawHeader("Cookie", header->toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         cookie ? QNetworkRequest::SameOriginRedirectPolicy
                                : QNetworkRequest::NoLessSafeRedirectPolicy);
    QJsonValue headers = options.value(u"header");
    if (!headers.isObject()) headers = options.value(u"headers");
    const QJsonObject headerObject = headers.toObject();
    for (auto it = headerObject.begin(); it != headerObject.end(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const auto text = headerText(it.value());
        // A name or value that would break the request's lines is left out.
        if (!text || !isToken(name) || !isHeaderValue(text->toUtf8())) continue;
        // Page headers are set after the defaults, so a page's Content-Type replaces the JSON one.
        request.setRawHeader(name, text->toUtf8());
    }
    QByteArray body;
    // Only POST, PUT and PATCH send data; other methods go without a body.
    if ((method == "POST" || method == "PUT" || method == "PATCH") && options.contains(u"data"))
        body = requestBody(options.value(u"data")).value_or(QByteArray());

    QCoro::Task<Exchange> exchanging =
        exchange(request, method, body, m_limits.maxAnswerBytes, nullptr);
    const Exchange answer = co_await std::move(exchanging);
    // An empty failure text marks a call that ended by closing.
    if (!self || answer.closed) co_return MiniCallResult::failure(QString());
    if (answer.tooLarge) co_return MiniCallResult::failure(QString::fromLatin1(kTooLarge));
    if (!answer.status) co_return MiniCallResult::failure(answer.error);

    const QString text = utf8OrEmpty(answer.body);
    QJsonValue data;
    // A body larger than parseOnPoolBytes is parsed on the thread pool, so the main thread does
    // not stall on it.
    if (answer.body.size() > m_limits.parseOnPoolBytes) {
        QFuture<QJsonValue> parsing = QtConcurrent::run([text] { return parseResponseJSON(text); });
        data = co_await parsing;
    } else
        data = parseResponseJSON(text);
    co_return MiniCallResult::success({{QStringLiteral("statusCode"), *answer.status},
                                       {QStringLiteral("data"), data},
                                       {QStringLiteral("errMsg"), QStringLiteral("request:ok")}});
}

QCoro::Task<MiniCallResult> MiniBridgeNetwork::upload(QString api, QJsonObject options) {
    const QPointer<MiniBridgeNetwork> self(this);
    // Unlike request, the url is taken as given and is not resolved against the server.
    const QUrl url(stringFlex(options.value(u"url")).value_or(QString()));
    const auto filePath = stringFlex(options.value(u"filePath"));
    if (!isWebURL(url) || !filePath)
        co_return MiniCallResult::failure(QStringLiteral("url/filePath required"));
    QString path = *filePath;
    if (path.startsWith(QLatin1StringView("file://"))) path.remove(0, 7);
    const qint64 maxBytes = m_limits.maxUploadBytes;
    const QString folder = m_downloadFolder;
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run(
        [path, folder, maxBytes] { return readUploadFile(path, folder, maxBytes); });
    const std::optional<QByteArray> bytes = co_await reading;
    if (!self) co_return MiniCallResult::failure(QString());
    if (!bytes) co_return MiniCallResult::failure(QStringLiteral("file not found"));

    const QString field = stringFlex(options.value(u"name")).value_or(QStringLiteral("file"));
    // The file name sent is the last path segment; for example, .../dl_123_2 gives dl_123_2.
    const QString fileName = path.section(u'/', -1);
    const QByteArray boundary = "----ZorqMp" + QByteArray::number(m_nowMs());
    QNetworkRequest request(url);
    request.setTransferTimeout(int(m_limits.uploadTimeout.count()));
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    const bool cookie = isApiOrigin(url);
    if (cookie)
        if (const auto header = CookieStore::shared().cookieHeader())
            request.setRawHeader("Cookie", header->toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         cookie ? QNetworkRequest::SameOriginRedirectPolicy
                                : QNetworkRequest::NoLessSafeRedirectPolicy);
    const QByteArray body = multipartBody(boundary, field, fileName, *bytes);
    QCoro::Task<Exchange> exchanging =
        exchange(request, QByteArray("POST"), body, m_limits.maxAnswerBytes, nullptr);
    const Exchange answer = co_await std::move(exchanging);
    if (!self || answer.closed) co_return MiniCallResult::failure(QString());
    if (answer.tooLarge) co_return MiniCallResult::failure(QString::fromLatin1(kTooLarge));
    if (!answer.status) co_return MiniCallResult::failure(answer.error);
    co_return MiniCallResult::success({{QStringLiteral("statusCode"), *answer.status},
                                       {QStringLiteral("data"), utf8OrEmpty(answer.body)},
                                       {QStringLiteral("errMsg"), api + QStringLiteral(":ok")}});
}

QCoro::Task<MiniCallResult> MiniBridgeNetwork::download(QString api, QJsonObject options) {
    const QPointer<MiniBridgeNetwork> self(this);
    const QUrl url(stringFlex(options.value(u"url")).value_or(QString()));
    if (!isWebURL(url)) co_return MiniCallResult::failure(QStringLiteral("url required"));
    const QString folder = m_downloadFolder;
    // The folder is measured afresh each time: the program's files may have
    // been cleared with the cache meanwhile.
    QFuture<qint64> measuring = QtConcurrent::run([folder, writing = m_writingFiles] {
        makePrivateFolder(downloadRoot(), folder);
        return keptBytes(folder, writing);
    });
    const qint64 kept = co_await measuring;
    if (!self) co_return MiniCallResult::failure(QString());
    m_space->kept = kept;
    // A program at or past its total is refused before any file is created.
    if (m_space->room() <= 0) co_return MiniCallResult::failure(kSpaceFull);
    std::unique_ptr<QFile> file = newDownloadFile(folder, m_nowMs());
    if (!file || !file->isOpen())
        co_return MiniCallResult::failure(file ? file->errorString()
                                               : QStringLiteral("download file unavailable"));
    const QString savedPath = QFileInfo(file->fileName()).absoluteFilePath();

    QNetworkRequest request(url);
    request.setTransferTimeout(int(m_limits.downloadTimeout.count()));
    // The file is registered before the exchange, so that a concurrent download's measurement
    // skips it while its bytes count under writing.
    m_writingFiles.insert(savedPath);
    const std::shared_ptr<DownloadSpace> space = m_space;
    QCoro::Task<Exchange> exchanging = exchange(request, QByteArray("GET"), QByteArray(),
                                                m_limits.maxDownloadBytes, file.get(), space);
    const Exchange answer = co_await std::move(exchanging);
    if (!self || answer.closed) {
        // On closing, the partial file is removed and nothing else is touched.
        file->remove();
        co_return MiniCallResult::failure(QString());
    }
    m_writingFiles.remove(savedPath);
    // The written bytes leave writing whatever the outcome; on success they move to kept below,
    // and on failure the file is removed.
    space->writing -= answer.written;
    // flush runs only when no write failed.
    const bool flushed = answer.writeError.isEmpty() && file->flush();
    file->close();
    if (!answer.status || answer.tooLarge || answer.spaceFull || !flushed) {
        // The first matching cause wins: space, size, write error, flush error (only when a status
        // came), then the transport error.
        const QString text = answer.spaceFull               ? kSpaceFull
                             : answer.tooLarge              ? QString::fromLatin1(kTooLarge)
                             : !answer.writeError.isEmpty() ? answer.writeError
                             : !flushed && answer.status    ? file->errorString()
                                                            : answer.error;
        file->remove();
        co_return MiniCallResult::failure(text);
    }
    // kept grows at once, so downloads already running see the smaller room before the folder is
    // measured again.
    space->kept += answer.written;
    co_return MiniCallResult::success({{QStringLiteral("statusCode"), *answer.status},
                                       {QStringLiteral("tempFilePath"), savedPath},
                                       {QStringLiteral("errMsg"), api + QStringLiteral(":ok")}});
}

} // namespace kivo
