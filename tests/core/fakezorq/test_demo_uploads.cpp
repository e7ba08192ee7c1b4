// The demo world's generic upload: the body is read as it streams in, the
// file part counted and, within the keep limit, served back at the address
// the answer gives; larger files are counted and dropped.
#include "fakezorq/demo_uploads.h"
#include "network/api/api_moments.h"
#include "support/api_fixture.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using fakezorq::DemoUploads;
using kivo::UploadSource;
using kivo::test::runTask;
namespace APIService = kivo::APIService;

// Each test reaches the upload route through the shared API fixture's server; init installs a
// fresh DemoUploads there, and its sign-in callback reads m_signedIn so that one refusals row can
// run signed out.
class TestDemoUploads : public QObject {
    Q_OBJECT

    kivo::test::APIFixture m_fixture;
    DemoUploads m_uploads;
    // The callback installed in init returns 10001 while this is true and no uid once a test
    // clears it.
    bool m_signedIn = true;

    // Fetches url on a manager of its own and waits up to 15 s; on a timeout it returns the text
    // "<timeout>" so the caller's comparison fails; type, when given, receives the reply's
    // Content-Type.
    QByteArray fetch(const QString& url, QByteArray* type = nullptr) {
        QNetworkAccessManager nam;
        QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(url)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // A reply that has already finished will not emit finished again, so the wait is skipped
        // in that case.
        if (!reply->isFinished() && !finished.wait(15000)) return "<timeout>";
        // deleteLater keeps the reply alive until control returns to the event loop, so the header
        // and readAll below still work.
        reply->deleteLater();
        if (type) *type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        return reply->readAll();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void init() {
        // The fixture, the flag and the uploads object are all reset, so no earlier test's uploads
        // or keep limit carry over; install then hooks the new object onto the server.
        m_fixture.reset();
        m_signedIn = true;
        m_uploads = DemoUploads();
        m_uploads.install(m_fixture.server, [this](const auto&) -> std::optional<qint64> {
            if (m_signedIn) return 10001;
            return std::nullopt;
        });
    }

    void aSmallFileIsServedBack() {
        QTemporaryDir dir;
        QByteArray content;
        // Bytes that look like the start of a boundary must stay data.
        for (int i = 0; i < 50000; ++i)
            content.append(i % 997 == 0 ? QByteArray("\r\n--Boundary-") : QByteArray(1, char(i)));
        // 51 indices (0, 997, … 49850) append 13 bytes instead of 1, so the file is 50000 + 51·12
        // = 50612 bytes.
        QFile file(dir.filePath(QStringLiteral("clip.mp4")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        // On success outcome.value holds the address the answer gave, which must match the
        // recorded upload's url.
        const auto outcome = runTask(APIService::uploadMomentMedia(
            UploadSource::fromFile(file.fileName()), QStringLiteral("clip.mp4")));
        QVERIFY(outcome.value);
        QCOMPARE(m_uploads.uploads().size(), 1);
        const DemoUploads::Upload& upload = m_uploads.uploads().first();
        QCOMPARE(upload.fieldName, QStringLiteral("uploadFile"));
        QCOMPARE(upload.fileName, QStringLiteral("clip.mp4"));
        QCOMPARE(upload.contentType, QByteArray("video/mp4"));
        // Only the file part's bytes are counted, including the boundary look-alikes inside them.
        QCOMPARE(upload.size, content.size());
        QVERIFY(upload.complete);
        QCOMPARE(*outcome.value, upload.url);
        QByteArray type;
        QVERIFY(fetch(upload.url, &type) == content);
        QCOMPARE(type, QByteArray("video/mp4"));
        // The server kept no body of its own.
        QVERIFY(m_fixture.server.requests(DemoUploads::kPath).first().body.isEmpty());
    }

    // A file above the keep limit is counted and dropped.
    void aLargeFileIsCountedNotKept() {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("big.mov")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 48 MiB is 50331648 bytes, 48 times the 1 MiB keep limit set below.
        constexpr qint64 kSize = 48LL * 1024 * 1024;
        QVERIFY(file.resize(kSize)); // sparse: costs no disk
        file.close();
        m_uploads.setKeepLimit(1024 * 1024);

        // Runs the task inside an event loop with a 120 s limit, since the whole 48 MiB body still
        // streams through the server.
        const auto outcome = kivo::test::runTaskInLoop(
            APIService::uploadMomentMedia(UploadSource::fromFile(file.fileName()), "big.mov"),
            120000);
        // The answer names no address: nothing was kept to serve.
        QVERIFY(outcome.error);
        QCOMPARE(m_uploads.uploads().size(), 1);
        QCOMPARE(m_uploads.uploads().first().size, kSize);
        QVERIFY(m_uploads.uploads().first().url.isEmpty());
    }

    void fieldsAndPiecesArriveByteByByte() {
        // The file part holds "ab\r\n--Xy\r\ncd", 12 bytes with a partial boundary inside it that
        // must stay data; the title field is UTF-8 text.
        const QByteArray body =
            "--XyZ\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\n"
            "标题\r\n--XyZ\r\nContent-Disposition: form-data; name=\"uploadFile\"; "
            "filename=\"a.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n"
            "ab\r\n--Xy\r\ncd\r\n--XyZ--\r\n";
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_fixture.server.httpPort());
        QVERIFY(socket.waitForConnected(5000));
        // A raw socket sends the headers in one write and then the body one byte at a time, so the
        // parser meets every possible split point.
        socket.write("POST /myzorq/upload/file HTTP/1.1\r\nHost: x\r\nContent-Type: "
                     "multipart/form-data; boundary=XyZ\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n");
        for (char byte : body) {
            socket.write(&byte, 1);
            QVERIFY(socket.waitForBytesWritten(5000));
            // Gives the event loop a turn so the server side can take each byte before the next
            // one is sent.
            QCoreApplication::processEvents();
        }
        // No reply is read here, so the test polls until the upload has been recorded.
        QTRY_COMPARE_WITH_TIMEOUT(m_uploads.uploads().size(), 1, 15000);
        const DemoUploads::Upload& upload = m_uploads.uploads().first();
        QCOMPARE(upload.fields.value(QStringLiteral("title")), QStringLiteral("标题"));
        QCOMPARE(upload.size, 12);
        QCOMPARE(fetch(upload.url), QByteArray("ab\r\n--Xy\r\ncd"));
    }

    // The rows are: signed out; a part with no closing boundary; a 20000-byte part head with no
    // blank line; and a body with no file part.
    void refusals_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("signed out") << false << QByteArray("--B\r\n");
        QTest::newRow("no closing boundary")
            << true
            << QByteArray(
                   "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x\"\r\n\r\nxx");
        QTest::newRow("endless part head")
            << true << QByteArray("--B\r\n" + QByteArray(20000, 'h'));
        QTest::newRow("no file part")
            << true
            << QByteArray("--B\r\nContent-Disposition: form-data; name=\"t\"\r\n\r\nv\r\n--B--");
    }

    void refusals() {
        QFETCH(bool, signedIn);
        QFETCH(QByteArray, body);
        m_signedIn = signedIn;
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(m_fixture.server.baseUrl().toString() + DemoUploads::kPath));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=B");
        QNetworkReply* reply = nam.post(request, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(reply->isFinished() || finished.wait(15000));
        const QByteArray answer = reply->readAll();
        reply->deleteLater();
        // The answer must contain either "ok":false or 1001; on failure the raw answer is printed.
        QVERIFY2(answer.contains("\"ok\":false") || answer.contains("1001"), answer.constData());
        // No refused request may leave an upload recorded.
        QVERIFY(m_uploads.uploads().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDemoUploads)
#include "test_demo_uploads.moc"
