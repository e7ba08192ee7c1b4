// Sending pictures, files, voice clips and stickers. Media go over HTTP; the
// server delivers the finished message to every member, this device
// included, as an ordinary incoming message.

#include "services/store/conversation_store_p.h"

#include "network/api/api_chat_send.h"
#include "services/media/image_send_prep.h"
#include "services/store/account_store.h"
#include "services/store/failure_of.h"
#include "storage/app_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace kivo {

namespace {

using APIService::ChatMediaKind;

// Written into operbizdata of the local voice row when burn-after-read is on, so the shown row
// carries the same burn mark as the sent message.
const QString kBurnMark = QStringLiteral(R"({"burn":1})");
// An error prefix. The file name follows after a full-width colon, as sendStreamedFile builds it.
const QString kUnreadableFile = QStringLiteral("无法读取文件");

// A picture larger than this is sent as it is, streamed from disk: scaling
// it would mean holding all of it in memory first.
constexpr qint64 kMaxPreparedImageBytes = 64LL * 1024 * 1024;

bool isVideoName(const QString& fileName) {
    const QString ext = QFileInfo(fileName).suffix().toLower();
    // The suffix is lowercased first, so "CLIP.MOV" counts as video. Any other suffix is sent as a
    // file.
    return ext == u"mp4" || ext == u"mov" || ext == u"m4v";
}

// A copy for the media cache, made off the GUI thread; failures do not
// matter to the send.
void copyIntoMediaCache(const QString& path, const QString& fileName) {
    // The media directory is created first because QFile::copy does not create missing
    // directories. QFile::copy also does not overwrite an existing target, and its result is
    // ignored.
    QDir().mkpath(AppCache::mediaDir());
    const QString target =
        QDir(AppCache::mediaDir()).filePath(AppCache::stableMediaFileName(QUrl(), fileName));
    QFile::copy(path, target);
}

QCoro::Task<> keepCopy(QByteArray data, QString fileName) {
    // Every exception is swallowed, so a failed cache write never stops the upload that follows
    // it.
    try {
        co_await AppCache::ingestChatMediaAsync(std::move(data), QUrl(), std::move(fileName));
    } catch (...) {
    }
}

struct ReadFile {
    // ok is false when the file cannot be opened or holds more than kMaxPreparedImageBytes.
    bool ok = false;
    QByteArray bytes;
};

ReadFile readWhole(const QString& path) {
    QFile file(path);
    ReadFile out;
    if (!file.open(QIODevice::ReadOnly)) return out;
    // Reading one byte past the limit tells a file within it from one that grew since its size was
    // checked. A file of exactly 64 MiB reads kMaxPreparedImageBytes bytes and is ok, while a
    // larger one reads kMaxPreparedImageBytes + 1 and is not. Memory stays bounded either way.
    out.bytes = file.read(kMaxPreparedImageBytes + 1);
    out.ok = out.bytes.size() <= kMaxPreparedImageBytes;
    return out;
}

// The text of a voice row: the names in the order the rows are written in,
// the file name as a proper JSON string.
QString voiceContent(int seconds, const QString& fileName) {
    // The name is wrapped in a one-element JSON array so that QJsonDocument escapes it. Cutting
    // off the brackets leaves a quoted JSON string: voice.m4a becomes ["voice.m4a"] and then
    // "voice.m4a".
    QByteArray name = QJsonDocument(QJsonArray{fileName}).toJson(QJsonDocument::Compact);
    name = name.mid(1, name.size() - 2);
    // For 5 seconds this gives {"url":"","seconds":5,"filename":"voice.m4a"}, with url always
    // empty in the local row.
    return QStringLiteral(R"({"url":"","seconds":)") + QString::number(seconds) +
           QStringLiteral(R"(,"filename":)") + QString::fromUtf8(name) + u'}';
}

} // namespace

void ConversationStore::Private::setUploading(bool on) {
    set(m_isUploading, on, &ConversationStore::isUploadingChanged);
}

QCoro::Task<> ConversationStore::sendImageData(QByteArray data, QString fileName) {
    const std::optional<ChatSession> session = selectedSession();
    if (!session) co_return;
    QPointer<ConversationStore> self(this);
    d->setUploading(true);
    // prepareAsync may change both the bytes and the name when keepOriginMedia is off. The
    // prepared name is therefore used for the cache copy and the upload below.
    auto preparing = ImageSendPrep::prepareAsync(std::move(data), fileName,
                                                 d->peers.account->userSettings().keepOriginMedia);
    ImageSendPrep::Prepared prepared = co_await std::move(preparing);
    // Each await is followed by a self check, since the store may be gone when the coroutine
    // resumes.
    if (!self) co_return;
    auto copying = keepCopy(prepared.data, prepared.fileName);
    co_await std::move(copying);
    if (!self) co_return;
    auto upload = APIService::uploadChatMedia({ChatMediaKind::image, session->id, prepared.fileName,
                                               UploadSource(prepared.data), std::nullopt,
                                               d->m_burnAfterReadEnabled});
    const QString failure = (co_await failureOf(std::move(upload))).value_or(QString());
    if (!self) co_return;
    if (!failure.isEmpty()) d->setError(failure);
    // On every path that reaches this line the upload flag is cleared, after any error has been
    // set.
    d->setUploading(false);
}

QCoro::Task<> ConversationStore::sendFileData(QByteArray data, QString fileName) {
    const std::optional<ChatSession> session = selectedSession();
    if (!session) co_return;
    QPointer<ConversationStore> self(this);
    d->setUploading(true);
    auto copying = keepCopy(data, fileName);
    co_await std::move(copying);
    if (!self) co_return;
    // The file is sent as video or file by its name's suffix alone.
    const ChatMediaKind kind = isVideoName(fileName) ? ChatMediaKind::video : ChatMediaKind::file;
    auto upload = APIService::uploadChatMedia(
        {kind, session->id, fileName, UploadSource(data), std::nullopt, d->m_burnAfterReadEnabled});
    const QString failure = (co_await failureOf(std::move(upload))).value_or(QString());
    if (!self) co_return;
    if (!failure.isEmpty()) d->setError(failure);
    d->setUploading(false);
}

QCoro::Task<> ConversationStore::sendImageFromPath(QString path) {
    // An empty fileName makes sendStreamedFile take the name from the path.
    auto sending = d->sendStreamedFile(std::move(path), QString(), true);
    co_await std::move(sending);
}

QCoro::Task<> ConversationStore::sendFileFromPath(QString path) {
    auto sending = d->sendStreamedFile(std::move(path), QString(), false);
    co_await std::move(sending);
}

// The path forms: the file goes out from disk as the request is written, so
// that a large file is never held whole in memory. Only a picture that is
// to be scaled is read, within kMaxPreparedImageBytes.
QCoro::Task<> ConversationStore::Private::sendStreamedFile(QString path, QString fileName,
                                                           bool image) {
    const std::optional<ChatSession> session = q->selectedSession();
    if (!session) co_return;
    // An empty name is taken from the path, so the error text and the cache copy always name a
    // file.
    if (fileName.isEmpty()) fileName = QFileInfo(path).fileName();
    QPointer<ConversationStore> self(q);
    setUploading(true);

    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        setError(kUnreadableFile + QStringLiteral("：") + fileName);
        // The upload flag was raised just above, so this early exit has to clear it again.
        setUploading(false);
        co_return;
    }

    // By default the upload streams straight from disk. Only the scaling branch below replaces the
    // source with bytes in memory.
    UploadSource source = UploadSource::fromFile(path);
    QString uploadName = fileName;
    // Scaling is attempted only for a picture, only when original media is not kept, and only
    // within the size limit. A larger picture goes out as it is.
    if (image && !peers.account->userSettings().keepOriginMedia &&
        info.size() <= kMaxPreparedImageBytes) {
        // The read runs on the thread pool so that up to 64 MiB of disk reading does not block the
        // GUI thread.
        QFuture<ReadFile> reading = QtConcurrent::run(&readWhole, path);
        ReadFile read = co_await reading;
        if (!self) co_return;
        // If the read failed or the file had grown past the limit, source stays the disk stream
        // and the original picture is sent.
        if (read.ok) {
            auto preparing = ImageSendPrep::prepareAsync(std::move(read.bytes), fileName, false);
            ImageSendPrep::Prepared prepared = co_await std::move(preparing);
            if (!self) co_return;
            uploadName = prepared.fileName;
            auto copying = keepCopy(prepared.data, prepared.fileName);
            co_await std::move(copying);
            if (!self) co_return;
            source = UploadSource(std::move(prepared.data));
        }
    }
    // A source that still streams from disk has not been cached yet. Prepared bytes were already
    // stored through keepCopy above.
    if (source.isFile()) {
        QFuture<void> copying = QtConcurrent::run(&copyIntoMediaCache, path, fileName);
        co_await copying;
        if (!self) co_return;
    }

    // The image flag decides first. Otherwise the upload name's suffix chooses between video and
    // file.
    const ChatMediaKind kind = image                    ? ChatMediaKind::image
                               : isVideoName(uploadName) ? ChatMediaKind::video
                                                         : ChatMediaKind::file;
    auto upload = APIService::uploadChatMedia(
        {kind, session->id, uploadName, std::move(source), std::nullopt, m_burnAfterReadEnabled});
    const QString failure = (co_await failureOf(std::move(upload))).value_or(QString());
    if (!self) co_return;
    if (!failure.isEmpty()) setError(failure);
    setUploading(false);
}

QCoro::Task<> ConversationStore::sendAudioData(QByteArray data, QString fileName, int seconds) {
    const std::optional<ChatSession> session = selectedSession();
    if (!session) co_return;
    QPointer<ConversationStore> self(this);
    d->setUploading(true);

    // Unlike pictures and files, a voice clip gets a local row at once. Its server echo later
    // replaces that row in applyIncoming.
    MessageRow row = d->makeLocalRow(*session);
    // Each local row gets a fresh key from the shared counter, and the key is kept because the
    // row's position can change while the upload runs.
    row.localKey = ++d->m_nextLocalKey;
    row.message.ct = rawValue(MessageContentType::voice);
    row.message.c = voiceContent(seconds, fileName);
    if (d->m_burnAfterReadEnabled) row.message.operbizdata = kBurnMark;
    const qint64 localKey = row.localKey;
    d->appendLocalRow(std::move(row));

    auto copying = keepCopy(data, fileName);
    co_await std::move(copying);
    if (!self) co_return;
    auto upload = APIService::uploadChatMedia({ChatMediaKind::audio, session->id, fileName,
                                               UploadSource(data), seconds,
                                               d->m_burnAfterReadEnabled});
    const QString failure = (co_await failureOf(std::move(upload))).value_or(QString());
    if (!self) co_return;
    if (!failure.isEmpty()) {
        d->setError(failure);
        // The row is found again by its key, as rows may have been added or removed in the
        // meantime. A row marked failed is never matched to a server echo.
        d->m_messages->markSendFailed(d->m_messages->rowOfLocalKey(localKey));
    }
    d->setUploading(false);
}

QCoro::Task<> ConversationStore::sendEmotion(int type, QString emotion, int width, int height) {
    const std::optional<ChatSession> session = selectedSession();
    if (!session) co_return;
    QPointer<ConversationStore> self(this);
    d->setUploading(true);

    MessageRow row = d->makeLocalRow(*session);
    row.localKey = ++d->m_nextLocalKey;
    row.message.ct = rawValue(MessageContentType::emotion);
    // QJsonObject keeps its keys sorted, so the text reads emotion, height, type, width whatever
    // order is written here.
    row.message.c =
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("type"), type},
                                                    {QStringLiteral("emotion"), emotion},
                                                    {QStringLiteral("width"), width},
                                                    {QStringLiteral("height"), height}})
                              .toJson(QJsonDocument::Compact));
    const qint64 localKey = row.localKey;
    d->appendLocalRow(std::move(row));

    // A sticker is sent through its own request rather than an upload, yet it still raises and
    // clears the uploading flag.
    auto request = APIService::sendEmotion(session->id, type, emotion, width, height);
    const QString failure = (co_await failureOf(std::move(request))).value_or(QString());
    if (!self) co_return;
    if (!failure.isEmpty()) {
        d->setError(failure);
        // As with voice, the local row is looked up by its key before being marked failed.
        d->m_messages->markSendFailed(d->m_messages->rowOfLocalKey(localKey));
    }
    d->setUploading(false);
}

} // namespace kivo
