// Sending pictures, files, voice clips and stickers. Media go over HTTP; the
// server delivers the finished message to every member, this device
// included, as an ordinary incoming message.

#include "services/store/app_state.h"

#include "network/api/api_helpers.h"
#include "network/api_request.h"
#include "services/media/image_send_prep.h"
#include "services/store/failure_of.h"
#include "services/store/lists/message_list_model.h"
#include "storage/app_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace kivo {

namespace {

// This is the multipart field name for the file. The paths below are the upload endpoints for each
// kind, and the MIME strings are fallbacks passed to api::mimeType.
const QString kUploadFileField = QStringLiteral("uploadFile");
const QString kImagePath = QStringLiteral("/chat/img");
const QString kVideoPath = QStringLiteral("/chat/video");
const QString kFilePath = QStringLiteral("/chat/file");
const QString kAudioPath = QStringLiteral("/chat/audio");
const QString kEmotionPath = QStringLiteral("/chat/emotion");
const QString kImageMime = QStringLiteral("image/jpeg");
const QString kVideoMime = QStringLiteral("video/mp4");
const QString kFileMime = QStringLiteral("application/octet-stream");
const QString kAudioMime = QStringLiteral("audio/mp4");
// Set as operbizdata on local voice rows while burn-after-read is on.
const QString kBurnMark = QStringLiteral(R"({"burn":1})");
const QString kUnreadableFile = QStringLiteral("无法读取文件");

// A picture larger than this is sent as it is, streamed from disk: scaling
// it would mean holding all of it in memory first.
constexpr qint64 kMaxPreparedImageBytes = 64LL * 1024 * 1024;

// Decides by extension alone, ignoring case: "clip.MOV" counts as video, "clip.avi" does not.
bool isVideoName(const QString& fileName) {
    const QString ext = QFileInfo(fileName).suffix().toLower();
    return ext == u"mp4" || ext == u"mov" || ext == u"m4v";
}

// A copy for the media cache, made off the GUI thread; failures do not
// matter to the send.
void copyIntoMediaCache(const QString& path, const QString& fileName) {
    // The media directory is created before copying. QFile::copy does not overwrite, so a file
    // already in the cache keeps its earlier copy.
    QDir().mkpath(AppCache::mediaDir());
    const QString target =
        QDir(AppCache::mediaDir()).filePath(AppCache::stableMediaFileName(QUrl(), fileName));
    QFile::copy(path, target);
}

// Errors are swallowed, so a cache failure never stops a send.
QCoro::Task<> keepCopy(QByteArray data, QString fileName) {
    try {
        co_await AppCache::ingestChatMediaAsync(std::move(data), QUrl(), std::move(fileName));
    } catch (...) {
    }
}

struct ReadFile {
    bool ok = false;
    QByteArray bytes;
};

// One byte past the limit is read to catch a file that grew after its size was checked. A file of
// exactly 64 MiB reads with ok set, while a longer one, or one that cannot be opened, leaves ok
// false, and the caller keeps streaming it.
ReadFile readWhole(const QString& path) {
    QFile file(path);
    ReadFile out;
    if (!file.open(QIODevice::ReadOnly)) return out;
    out.bytes = file.read(kMaxPreparedImageBytes + 1);
    out.ok = out.bytes.size() <= kMaxPreparedImageBytes;
    return out;
}

// The text of a voice row: the names in the order the rows are written in,
// the file name as a proper JSON string.
QString voiceContent(int seconds, const QString& fileName) {
    // The name is serialised as a one-element JSON array and the brackets are stripped, leaving a
    // quoted, escaped string. For 3 seconds and v.m4a the result is
    // {"url":"","seconds":3,"filename":"v.m4a"}.
    QByteArray name = QJsonDocument(QJsonArray{fileName}).toJson(QJsonDocument::Compact);
    name = name.mid(1, name.size() - 2);
    return QStringLiteral(R"({"url":"","seconds":)") + QString::number(seconds) +
           QStringLiteral(R"(,"filename":)") + QString::fromUtf8(name) + u'}';
}

} // namespace

// isUploadingChanged fires only on a real change.
void AppState::setUploading(bool on) {
    if (m_isUploading == on) return;
    m_isUploading = on;
    Q_EMIT isUploadingChanged();
}

// seconds is clamped to at least 1, so 0 is sent as 1. A failed post surfaces through the awaited
// task; callers read it with failureOf.
QCoro::Task<> AppState::uploadChatMedia(qint64 chatId, QString path, QString fileName,
                                        QString fallbackMime, UploadSource source,
                                        std::optional<int> seconds) {
    APIFields fields{{QStringLiteral("chatlinkid"), QString::number(chatId)}};
    if (seconds) fields.insert(QStringLiteral("seconds"), QString::number(std::max(1, *seconds)));
    if (m_burnAfterReadEnabled) fields.insert(QStringLiteral("burn"), QStringLiteral("1"));
    const QString mime = api::mimeType(fileName, fallbackMime);
    auto upload = APIClient::shared().postMultipart<AnyJSON>(
        path, fields, kUploadFileField, fileName, mime, std::move(source), PathSuffix::none);
    co_await std::move(upload);
}

// The chat is fixed at the start, so switching chats mid-upload still sends to the original one.
// If AppState is destroyed while waiting, the task ends without touching any state.
QCoro::Task<> AppState::sendImageData(QByteArray data, QString fileName) {
    const std::optional<ChatSession> session = selectedSession();
    if (!session) co_return;
    QPointer<AppState> self(this);
    setUploading(true);
    auto preparing =
        ImageSendPrep::prepareAsync(std::move(data), fileName, m_userSettings.keepOriginMedia);
    ImageSendPrep::Prepared prepared = co_await std::move(preparing);
    if (!self) co_return;
    auto copying = keepCopy(prepared.data, prepared.fileName);
    co_await std::move(copying);
    if (!self) co_return;
    auto upload = uploadChatMedia(session->id, kImagePath, prepared.fileName, kImageMime,
                                  UploadSource(prepared.data), std::nullopt);
    // An empty failure text means the upload succeeded.
    const QString failure = (co_await failureOf(std::move(upload))).value_or(QString());
    if (!self) co_return;
    if (!failure.isEmpty()) setErrorMessage(failure);
    setUploading(false);
}

QCoro::Task<> AppState::sendFileData(QByteArray data, QString fileName) {
    const std::optional<ChatSession> session = selectedSession();
    if (!session) co_return;
    QPointer<AppState> self(this);
    setUploading(true);
    auto copying = keepCopy(data, fileName);
    co_await std::move(copying);
    if (!self) co_return;
    // A name with a video extension goes to the video endpoint with the video fallback type.
    const bool video = isVideoName(fileName);
    auto upload = uploadChatMedia(session->id, video ? kVideoPath : kFilePath, fileName,
                                  video ? kVideoMime : kFileMime, UploadSource(data), std::nullopt);
    const QString failure = (co_await failureOf(std::move(upload))).value_or(QString());
    if (!self) co_return;
    if (!failure.isEmpty()) setErrorMessage(failure);
    setUploading(false);
}

QCoro::Task<> AppState::sendImageFromPath(QString path) {
    // The empty name makes sendStreamedFile take it from the path.
    auto sending = sendStreamedFile(std::move(path), QString(), true);
    co_await std::move(sending);
}

QCoro::Task<> AppState::sendFileFromPath(QString path) {
    auto sending = sendStreamedFile(std::move(path), QString(), false);
    co_await std::move(sending);
}

// The path forms: the file goes out from disk as the request is written, so
// that a large file is never held whole in memory. Only a picture that is
// to be scaled is read, within kMaxPreparedImageBytes.
QCoro::Task<> AppState::sendStreamedFile(QString path, QString fileName, bool image) {
    const std::optional<ChatSession> session = selectedSession();
    if (!session) co_return;
    if (fileName.isEmpty()) fileName = QFileInfo(path).fileName();
    QPointer<AppState> self(this);
    setUploading(true);

    const QFileInfo info(path);
    // A missing path, a directory or an unreadable file ends here with an error, before anything
    // is uploaded.
    if (!info.isFile() || !info.isReadable()) {
        setErrorMessage(kUnreadableFile + QStringLiteral("：") + fileName);
        setUploading(false);
        co_return;
    }

    UploadSource source = UploadSource::fromFile(path);
    QString uploadName = fileName;
    // A picture is read and scaled only when originals are not kept and its size is within the
    // limit. The read runs on a worker thread; if it fails, the file source stays and the picture
    // is sent unscaled.
    if (image && !m_userSettings.keepOriginMedia && info.size() <= kMaxPreparedImageBytes) {
        QFuture<ReadFile> reading = QtConcurrent::run(&readWhole, path);
        ReadFile read = co_await reading;
        if (!self) co_return;
        if (read.ok) {
            auto preparing = ImageSendPrep::prepareAsync(std::move(read.bytes), fileName, false);
            ImageSendPrep::Prepared prepared = co_await std::move(preparing);
            if (!self) co_return;
            uploadName = prepared.fileName;
            auto copying = keepCopy(prepared.data, prepared.fileName);
            co_await std::move(copying);
            if (!self) co_return;
            // The prepared bytes replace the file source. Their name, which may differ from the
            // original, is the one uploaded.
            source = UploadSource(std::move(prepared.data));
        }
    }
    // Only a still-streamed file is copied into the cache, on a worker thread. Prepared bytes were
    // already cached by keepCopy.
    if (source.isFile()) {
        QFuture<void> copying = QtConcurrent::run(&copyIntoMediaCache, path, fileName);
        co_await copying;
        if (!self) co_return;
    }

    // Pictures always use the image endpoint. Video is decided only for other files, by the name
    // being uploaded.
    const bool video = !image && isVideoName(uploadName);
    const QString endpoint = image ? kImagePath : video ? kVideoPath : kFilePath;
    const QString fallback = image ? kImageMime : video ? kVideoMime : kFileMime;
    auto upload = uploadChatMedia(session->id, endpoint, uploadName, fallback, std::move(source),
                                  std::nullopt);
    const QString failure = (co_await failureOf(std::move(upload))).value_or(QString());
    if (!self) co_return;
    if (!failure.isEmpty()) setErrorMessage(failure);
    setUploading(false);
}

QCoro::Task<> AppState::sendAudioData(QByteArray data, QString fileName, int seconds) {
    const std::optional<ChatSession> session = selectedSession();
    if (!session) co_return;
    QPointer<AppState> self(this);
    setUploading(true);

    // Unlike pictures and files, a voice clip gets a local row at once. The row stays until an own
    // echo matches it in handleIncomingMessages or the upload fails.
    MessageRow row = makeLocalRow(*session);
    // Keys come from a counter that only increases, so each local row gets a new key.
    row.localKey = ++m_nextLocalKey;
    row.message.ct = 4;
    row.message.c = voiceContent(seconds, fileName);
    if (m_burnAfterReadEnabled) row.message.operbizdata = kBurnMark;
    const qint64 localKey = row.localKey;
    appendLocalRow(std::move(row));

    auto copying = keepCopy(data, fileName);
    co_await std::move(copying);
    if (!self) co_return;
    auto upload =
        uploadChatMedia(session->id, kAudioPath, fileName, kAudioMime, UploadSource(data), seconds);
    const QString failure = (co_await failureOf(std::move(upload))).value_or(QString());
    if (!self) co_return;
    if (!failure.isEmpty()) {
        setErrorMessage(failure);
        // The row is looked up again by its key, because other rows can be added or removed during
        // the await.
        m_messages->markSendFailed(m_messages->rowOfLocalKey(localKey));
    }
    setUploading(false);
}

QCoro::Task<> AppState::sendEmotion(int type, QString emotion, int width, int height) {
    const std::optional<ChatSession> session = selectedSession();
    if (!session) co_return;
    QPointer<AppState> self(this);
    setUploading(true);

    // A sticker follows the voice pattern: an immediate local row, whose content is the same four
    // fields as compact JSON.
    MessageRow row = makeLocalRow(*session);
    row.localKey = ++m_nextLocalKey;
    row.message.ct = 15;
    row.message.c =
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("type"), type},
                                                    {QStringLiteral("emotion"), emotion},
                                                    {QStringLiteral("width"), width},
                                                    {QStringLiteral("height"), height}})
                              .toJson(QJsonDocument::Compact));
    const qint64 localKey = row.localKey;
    appendLocalRow(std::move(row));

    const APIParams body{{QStringLiteral("type"), type},
                         {QStringLiteral("emotion"), emotion},
                         {QStringLiteral("chatlinkid"), QString::number(session->id)},
                         {QStringLiteral("width"), width},
                         {QStringLiteral("height"), height}};
    // The request is built for a given PathSuffix and handed to api::suffixFallback.
    auto request = api::suffixFallback([body](PathSuffix suffix) {
        return APIClient::shared().postJSON<EmptyData>(kEmotionPath, body, suffix);
    });
    const QString failure = (co_await failureOf(std::move(request))).value_or(QString());
    if (!self) co_return;
    if (!failure.isEmpty()) {
        setErrorMessage(failure);
        // On failure the local row is marked failed rather than removed. handleIncomingMessages
        // then never matches it against an echo.
        m_messages->markSendFailed(m_messages->rowOfLocalKey(localKey));
    }
    setUploading(false);
}

} // namespace kivo
