// Sending pictures, files, voice clips, stickers and screenshots end to end:
// the multipart uploads as the server receives them, the rows shown first,
// the failures, and where a screenshot goes.

#include "platform/screen_capture_backend.h"
#include "services/media/screenshot_helper.h"
#include "services/store/lists/message_list_model.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "support/toast_recorder.h"

#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotimer.h>

namespace kivo {
class AppStateTestAccess {
public:
    // Copies the settings, sets only keepOriginMedia and writes the struct back.
    static void setKeepOrigin(AppState& store, bool on) {
        UserSettings settings = store.userSettings();
        settings.keepOriginMedia = on;
        store.setUserSettings(settings);
    }
};
} // namespace kivo

using namespace kivo;
using namespace kivo::test;

namespace {

// Encodes a solid-colour picture as PNG in memory; the defaults give a 64×32 image, so no file is
// needed.
QByteArray pngBytes(int width = 64, int height = 32) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Captures by writing the picture it was given, or ends as told.
class FakeCapture : public ScreenCaptureBackend {
public:
    // With any value other than finished, nothing is written to the path.
    CaptureOutcome::Kind outcome = CaptureOutcome::Kind::finished;
    // The exact bytes written on success; the clipboard tests compare against them.
    QByteArray png = pngBytes();
    bool hold = false; // wait until released
    bool released = false;
    // Incremented when capture is entered, before any hold, so a second start that reaches the
    // backend would show up as 2.
    int captures = 0;

    // Polls every 10 ms while held, writes png only for a finished outcome (silently skipping it
    // if the file cannot be opened), and returns the outcome with an empty second member.
    QCoro::Task<CaptureOutcome> capture(QString pngPath) override {
        ++captures;
        while (hold && !released)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        if (outcome == CaptureOutcome::Kind::finished) {
            QFile file(pngPath);
            if (file.open(QIODevice::WriteOnly)) file.write(png);
        }
        co_return CaptureOutcome{outcome, {}};
    }
};

} // namespace

class TestAppStateMediaSend : public QObject {
    Q_OBJECT

    StoreFixture f;
    // Registered once by address in initTestCase; init resets it by assignment, so the registered
    // pointer stays valid across tests.
    FakeCapture capture;

    std::unique_ptr<AppState> loggedIn() {
        auto store = f.makeStore();
        runTask(store->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        return store;
    }

    std::unique_ptr<AppState> openChat(qint64 chat) {
        auto store = loggedIn();
        if (!store) return nullptr;
        store->selectSession(*store->sessions()->find(chat));
        if (!QTest::qWaitFor([&] { return !store->messages()->isEmpty(); }, 5000)) return nullptr;
        return store;
    }

    // Prefixes /myzorq and returns the first recorded request for the path, or a
    // default-constructed request when there is none, so later lookups find no file part.
    fakezorq::RecordedRequest onlyUpload(const QString& path) const {
        const auto requests = f.http.requests(QStringLiteral("/myzorq") + path);
        return requests.isEmpty() ? fakezorq::RecordedRequest() : requests.first();
    }

    // The first part with a file name is the upload; plain fields have none.
    static std::optional<fakezorq::MultipartPart> filePart(const fakezorq::RecordedRequest& r) {
        for (const auto& part : r.multipartParts())
            if (part.fileName) return part;
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(f.start());
        ScreenshotHelper::setBackend(&capture);
    }
    void cleanupTestCase() { ScreenshotHelper::setBackend(nullptr); }
    void init() {
        f.reset();
        capture = FakeCapture();
    }

    void pictureIsScaledToJpegAndArrivesAsAMessage() {
        auto store = openChat(101);
        QVERIFY(store);
        const int before = store->messages()->count();
        runTask(store->sendImageData(pngBytes(), QStringLiteral("pic.png")));
        // The awaited send has finished, so the uploading flag must already be back to false.
        QVERIFY(!store->isUploading());
        QVERIFY(store->errorMessage().isEmpty());
        const auto request = onlyUpload(QStringLiteral("/chat/img"));
        QCOMPARE(request.multipartFields(),
                 (QMap<QString, QString>{{QStringLiteral("chatlinkid"), QStringLiteral("101")}}));
        const auto file = filePart(request);
        QVERIFY(file);
        QCOMPARE(file->name, QStringLiteral("uploadFile"));
        QCOMPARE(file->fileName, std::optional<QString>(QStringLiteral("pic.jpg")));
        QCOMPARE(file->contentType, QByteArray("image/jpeg"));
        // The payload starts with the JPEG start-of-image bytes, so the PNG was re-encoded, and
        // the name was changed from .png to .jpg to match.
        QVERIFY(file->data.startsWith("\xFF\xD8"));
        // No row before the server's message.
        QTRY_COMPARE_WITH_TIMEOUT(store->messages()->count(), before + 1, 5000);
        QCOMPARE(store->messages()->at(before).ct, std::optional<qint64>(6));
    }

    void keepOriginSendsTheBytesUnchanged() {
        auto store = openChat(101);
        QVERIFY(store);
        AppStateTestAccess::setKeepOrigin(*store, true);
        store->setBurnAfterReadEnabled(true);
        const QByteArray png = pngBytes();
        runTask(store->sendImageData(png, QStringLiteral("pic.png")));
        const auto request = onlyUpload(QStringLiteral("/chat/img"));
        // Burn-after-read adds a burn field of "1" to the multipart form.
        QCOMPARE(request.multipartFields().value(QStringLiteral("burn")), QStringLiteral("1"));
        const auto file = filePart(request);
        QVERIFY(file);
        QCOMPARE(file->fileName, std::optional<QString>(QStringLiteral("pic.png")));
        QCOMPARE(file->contentType, QByteArray("image/png"));
        // With keepOriginMedia on, the name, PNG type and bytes reach the server unchanged.
        QCOMPARE(file->data, png);
    }

    void fileRouting_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("mime");
        // The extension check ignores case: .MOV goes to the video path.
        QTest::newRow("MOV in capitals")
            << QStringLiteral("clip.MOV") << QStringLiteral("/chat/video")
            << QByteArray("video/quicktime");
        QTest::newRow("m4v") << QStringLiteral("clip.m4v") << QStringLiteral("/chat/video")
                             << QByteArray("video/mp4");
        QTest::newRow("pdf") << QStringLiteral("plan.pdf") << QStringLiteral("/chat/file")
                             << QByteArray("application/pdf");
        // Unknown or missing extensions go to the file path as application/octet-stream.
        QTest::newRow("unknown") << QStringLiteral("data.xyz") << QStringLiteral("/chat/file")
                                 << QByteArray("application/octet-stream");
        QTest::newRow("no extension") << QStringLiteral("README") << QStringLiteral("/chat/file")
                                      << QByteArray("application/octet-stream");
    }

    void fileRouting() {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QByteArray, mime);
        auto store = openChat(101);
        QVERIFY(store);
        runTask(store->sendFileData(QByteArray("contents"), name));
        const auto file = filePart(onlyUpload(path));
        QVERIFY(file);
        QCOMPARE(file->fileName, std::optional<QString>(name));
        QCOMPARE(file->contentType, mime);
        QCOMPARE(file->data, QByteArray("contents"));
        // Burn was not enabled here, so the form has no burn field.
        QVERIFY(!onlyUpload(path).multipartFields().contains(QStringLiteral("burn")));
    }

    void aLargeFileIsStreamedFromDisk() {
        auto store = openChat(101);
        QVERIFY(store);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("大文件.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray chunk(1 << 20, '\0');
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Eight 1 MiB chunks, each filled with a different letter, so a lost, doubled or reordered
        // chunk changes the hash.
        for (int i = 0; i < 8; ++i) {
            chunk.fill(char('a' + i));
            file.write(chunk);
            hash.addData(chunk);
        }
        file.close();
        // Waits up to 90 s, longer than the 5 s used elsewhere.
        const auto sent = runTask(store->sendFileFromPath(path), 90000);
        QVERIFY(sent.finished);
        QVERIFY2(store->errorMessage().isEmpty(), qPrintable(store->errorMessage()));
        const auto part = filePart(onlyUpload(QStringLiteral("/chat/file")));
        QVERIFY(part);
        QCOMPARE(part->fileName, std::optional<QString>(QStringLiteral("大文件.bin")));
        // 8 << 20 = 8,388,608 bytes, and a matching SHA-256 shows the whole file arrived in order
        // under its non-ASCII name.
        QCOMPARE(part->data.size(), 8 << 20);
        QCOMPARE(QCryptographicHash::hash(part->data, QCryptographicHash::Sha256), hash.result());
    }

    void pictureFromPathIsPrepared() {
        auto store = openChat(101);
        QVERIFY(store);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shot.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes());
        file.close();
        runTask(store->sendImageFromPath(path));
        const auto part = filePart(onlyUpload(QStringLiteral("/chat/img")));
        QVERIFY(part);
        // A picture read from a path goes through the same .png to .jpg rename as in-memory data.
        QCOMPARE(part->fileName, std::optional<QString>(QStringLiteral("shot.jpg")));
        // A missing file is reported, not uploaded.
        runTask(store->sendFileFromPath(dir.filePath(QStringLiteral("gone.txt"))));
        // The error names only the file, not its directory, and nothing is uploaded.
        QCOMPARE(store->errorMessage(), QStringLiteral("无法读取文件：gone.txt"));
        QVERIFY(!store->isUploading());
    }

    void uploadRefusalGoesToTheAlert() {
        auto store = openChat(101);
        QVERIFY(store);
        f.http.setReply(QStringLiteral("/myzorq/chat/file"),
                        fakezorq::Reply::failure(QStringLiteral("文件过大")));
        runTask(store->sendFileData(QByteArray("x"), QStringLiteral("a.txt")));
        // The server's refusal text is copied into errorMessage unchanged.
        QCOMPARE(store->errorMessage(), QStringLiteral("文件过大"));
        QVERIFY(!store->isUploading());
    }

    void voiceRowAndSecondsField() {
        auto store = openChat(101);
        QVERIFY(store);
        store->setBurnAfterReadEnabled(true);
        const int before = store->messages()->count();
        const QString name = QStringLiteral(R"(say "hi"\.m4a)");
        // Started but not yet awaited: unlike pictures, a voice clip adds its row at once, before
        // any upload.
        auto sending = store->sendAudioData(QByteArray("voice"), name, 0);
        QCOMPARE(store->messages()->count(), before + 1);
        const ChatMessage row = store->messages()->at(before);
        QCOMPARE(row.ct, std::optional<qint64>(4));
        QCOMPARE(row.operbizdata, std::optional<QString>(QStringLiteral(R"({"burn":1})")));
        QJsonParseError error;
        const QJsonObject content = QJsonDocument::fromJson(row.c->toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(content.value("filename").toString(), name);
        QCOMPARE(content.value("seconds"), QJsonValue(0));
        // The row's JSON has the key order url, seconds, filename with an empty url, and the quote
        // and backslash in the name survive escaping.
        QVERIFY(row.c->startsWith(QStringLiteral(R"({"url":"","seconds":0,"filename":)")));
        runTask(std::move(sending));
        const auto request = onlyUpload(QStringLiteral("/chat/audio"));
        QCOMPARE(request.multipartFields(),
                 (QMap<QString, QString>{{QStringLiteral("chatlinkid"), QStringLiteral("101")},
                                         {QStringLiteral("seconds"), QStringLiteral("1")},
                                         {QStringLiteral("burn"), QStringLiteral("1")}}));
        QCOMPARE(filePart(request)->contentType, QByteArray("audio/mp4"));
    }

    void stickerRetriesThePlainPath() {
        auto store = openChat(102);
        QVERIFY(store);
        f.http.setReply(QStringLiteral("/myzorq/chat/emotion.zorq_x"),
                        fakezorq::Reply::failure(QStringLiteral("旧接口")));
        f.http.setReply(QStringLiteral("/myzorq/chat/emotion"), fakezorq::Reply::success());
        store->setBurnAfterReadEnabled(true);
        const int before = store->messages()->count();
        runTask(store->sendEmotion(2, QStringLiteral("/emoji/cat.gif"), 120, 80));
        QVERIFY(store->errorMessage().isEmpty());
        QVERIFY(!store->isUploading());
        const ChatMessage row = store->messages()->at(before);
        QCOMPARE(row.ct, std::optional<qint64>(15));
        // Burn is on, yet the sticker row gets no operbizdata.
        QVERIFY(!row.operbizdata);
        QCOMPARE(QJsonDocument::fromJson(row.c->toUtf8()).object(),
                 (QJsonObject{
                     {"type", 2}, {"emotion", "/emoji/cat.gif"}, {"width", 120}, {"height", 80}}));
        const auto plain = onlyUpload(QStringLiteral("/chat/emotion"));
        // The form body lists its keys alphabetically and leaves the slashes in the emotion path
        // unescaped.
        QCOMPARE(plain.body, QByteArray("chatlinkid=102&emotion=/emoji/cat.gif&height=80&"
                                        "type=2&width=120"));
        // Both refused: the second refusal is shown, the row stays.
        f.http.setReply(QStringLiteral("/myzorq/chat/emotion"),
                        fakezorq::Reply::failure(QStringLiteral("表情不可用")));
        runTask(store->sendEmotion(2, QStringLiteral("/emoji/dog.gif"), 120, 80));
        QCOMPARE(store->errorMessage(), QStringLiteral("表情不可用"));
        // When both paths refuse, the second refusal is shown and both rows stay, so the count is
        // two above before.
        QCOMPARE(store->messages()->count(), before + 2);
    }

    void withoutAChatNothingIsSent() {
        auto store = loggedIn();
        QVERIFY(store);
        f.http.clearRequests();
        // Counts every change of the uploading flag; with no chat selected, none of the four sends
        // may start an upload.
        QSignalSpy uploading(store.get(), &AppState::isUploadingChanged);
        runTask(store->sendImageData(pngBytes(), QStringLiteral("a.png")));
        runTask(store->sendFileData("x", QStringLiteral("a.txt")));
        runTask(store->sendAudioData("x", QStringLiteral("a.m4a"), 3));
        runTask(store->sendEmotion(1, QStringLiteral("e"), 1, 1));
        QCOMPARE(uploading.count(), 0);
        for (const QString& path : f.paths())
            QVERIFY2(!path.startsWith(u"/chat/img") && !path.startsWith(u"/chat/file") &&
                         !path.startsWith(u"/chat/audio") && !path.startsWith(u"/chat/emotion"),
                     qPrintable(path));
    }

    void screenshotGoesIntoTheOpenChat() {
        auto store = openChat(101);
        QVERIFY(store);
        store->setSelectedTab(AppState::Tab::settings);
        runTask(store->captureScreenshotAndSendOrCopy());
        // Capturing returns the view to the chat tab and clears the capturing flag once done.
        QCOMPARE(store->selectedTab(), AppState::Tab::chat);
        QVERIFY(!store->isCapturingScreenshot());
        const auto file = filePart(onlyUpload(QStringLiteral("/chat/img")));
        QVERIFY(file);
        QCOMPARE(*file->fileName,
                 QStringLiteral("screenshot-%1.jpg").arg(f.clock.toSecsSinceEpoch()));
    }

    void screenshotIsCopiedWhenNoChatCanTakeIt_data() {
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no chat open") << false << u"截图已复制，打开会话后可粘贴发送"_qs;
        // A locked app behaves like having no chat open: the picture goes to the clipboard, with a
        // different toast.
        QTest::newRow("locked") << true << u"截图已复制到剪贴板"_qs;
    }

    void screenshotIsCopiedWhenNoChatCanTakeIt() {
        QFETCH(bool, lock);
        QFETCH(QString, toast);
        auto store = lock ? openChat(101) : loggedIn();
        QVERIFY(store);
        if (lock) store->lockApp();
        // Cleared first so the comparison below cannot match leftover clipboard content.
        QGuiApplication::clipboard()->clear();
        ToastRecorder toasts(*store);
        runTask(store->captureScreenshotAndSendOrCopy());
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(toast), 5000);
        // The clipboard holds exactly the bytes the fake capture wrote, and no picture is
        // uploaded.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png")),
                 capture.png);
        QVERIFY(f.http.requests(QStringLiteral("/myzorq/chat/img")).isEmpty());
    }

    void cancelledScreenshotIsSilentAndReentryIgnored() {
        auto store = openChat(101);
        QVERIFY(store);
        capture.outcome = CaptureOutcome::Kind::cancelled;
        // Keeps the first capture pending, so the two later starts run while it is still in
        // progress.
        capture.hold = true;
        ToastRecorder toasts(*store);
        store->handleScreenshotShortcut();
        QTRY_VERIFY_WITH_TIMEOUT(store->isCapturingScreenshot(), 5000);
        store->handleScreenshotShortcut();
        // Returns while the first capture is still held, because released is only set afterwards.
        runTask(store->captureScreenshotAndSendOrCopy());
        capture.released = true;
        QTRY_VERIFY_WITH_TIMEOUT(!store->isCapturingScreenshot(), 5000);
        // Only one capture ever reached the backend, so both starts made during the capture were
        // ignored.
        QCOMPARE(capture.captures, 1);
        QVERIFY(store->errorMessage().isEmpty());
        // A cancelled capture sets no error and shows no toast.
        QVERIFY(toasts.shown.isEmpty());
        // A refused capture shows the hint.
        capture = FakeCapture();
        capture.outcome = CaptureOutcome::Kind::refused;
        runTask(store->captureScreenshotAndSendOrCopy());
        // A refused capture leaves kRefusedHint as the error.
        QCOMPARE(store->errorMessage(), ScreenshotHelper::kRefusedHint);
    }
};

QTEST_MAIN(TestAppStateMediaSend)
#include "test_app_state_media_send.moc"
