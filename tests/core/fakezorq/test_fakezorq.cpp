// Drives the local test server with a real QNetworkAccessManager, so that
// the tests built on it can trust what it records and answers.
#include "fakezorq/fake_zorq.h"

#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using fakezorq::FakeZorq;
using fakezorq::Reply;

class TestFakeZorq : public QObject {
    Q_OBJECT
    FakeZorq server;
    QNetworkAccessManager nam;

    QNetworkReply* waitFor(QNetworkReply* reply) {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished()) [&] { QVERIFY(finished.wait(5000)); }();
        reply->deleteLater();
        return reply;
    }
    QUrl url(const QString& target) { return QUrl(server.baseUrl().toString() + target); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(server.start()); }
    void init() {
        server.clearRoutes();
        server.clearRequests();
    }

    void recordsGetExactly() {
        server.setReply("/myzorq/a", Reply::success(QJsonObject{{"id", 1}}));
        QNetworkRequest request(url("/myzorq/a?z=1&a=%2B%20x&m="));
        request.setRawHeader("zorq-cid", "60");
        QNetworkReply* reply = waitFor(nam.get(request));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        const auto body = QJsonDocument::fromJson(reply->readAll()).object();
        QCOMPARE(body.value("ok").toBool(), true);
        QCOMPARE(body.value("data").toObject().value("id").toInt(), 1);

        const auto recorded = server.requests("/myzorq/a");
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(recorded[0].method, QByteArray("GET"));
        QCOMPARE(recorded[0].target, QByteArray("/myzorq/a?z=1&a=%2B%20x&m="));
        QCOMPARE(recorded[0].header("ZORQ-CID"), QByteArray("60"));
        QCOMPARE(recorded[0].param("a"), QString("+ x"));
        QCOMPARE(recorded[0].queryItems().first().first, QString("z"));
    }

    void recordsFormBody() {
        server.setReply("/f", Reply::success());
        QNetworkRequest request(url("/f"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded; charset=UTF-8");
        const QByteArray body = "nick=%E5%BC%A0&sign=a%2Bb";
        waitFor(nam.post(request, body));
        const auto r = server.requests("/f").value(0);
        QCOMPARE(r.body, body);
        QCOMPARE(r.param("nick"), QString("张"));
        QCOMPARE(r.param("sign"), QString("a+b"));
    }

    void recordsMultipartBytes() {
        server.setReply("/up", Reply::success());
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"a.bin\"");
        const QByteArray payload(100000, '\x01');
        part.setBody(payload);
        multi->append(part);
        QNetworkReply* reply = nam.post(QNetworkRequest(url("/up")), multi);
        multi->setParent(reply);
        waitFor(reply);
        const auto r = server.requests("/up").value(0);
        QVERIFY(r.header("Content-Type").startsWith("multipart/form-data"));
        QVERIFY(r.body.contains(payload));
    }

    void repliesInTurnThenRepeatLast() {
        server.setReplies("/seq", {Reply::failure("一"), Reply::success(1)});
        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            const auto o = QJsonDocument::fromJson(waitFor(nam.get(QNetworkRequest(url("/seq"))))->readAll()).object();
            seen << (o.value("ok").toBool() ? "ok" : o.value("msg").toString());
        }
        QCOMPARE(seen, (QStringList{"一", "ok", "ok"}));
        QCOMPARE(server.callCount("/seq"), 3);
    }

    void faultsOnNthCall() {
        server.setReply("/x", Reply::success());
        server.failNth("/x", 1, 503, "down");
        server.resetNth("/x", 2);
        QNetworkReply* first = waitFor(nam.get(QNetworkRequest(url("/x"))));
        QCOMPARE(first->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
        QCOMPARE(first->readAll(), QByteArray("down"));
        QNetworkReply* second = waitFor(nam.get(QNetworkRequest(url("/x"))));
        QVERIFY(second->error() != QNetworkReply::NoError);
        QNetworkReply* third = waitFor(nam.get(QNetworkRequest(url("/x"))));
        QCOMPARE(third->error(), QNetworkReply::NoError);
    }

    void delayedReplyStillArrives() {
        server.setReply("/slow", Reply::raw(200, "late"));
        server.delayNth("/slow", 1, 200);
        QElapsedTimer timer;
        timer.start();
        QNetworkReply* reply = waitFor(nam.get(QNetworkRequest(url("/slow"))));
        QCOMPARE(reply->readAll(), QByteArray("late"));
        QVERIFY(timer.elapsed() >= 150);
    }

    void setsCookiesAndUnknownPaths() {
        server.setReply("/c", Reply::success().withCookie("zorq_session", "tok123"));
        QNetworkReply* reply = waitFor(nam.get(QNetworkRequest(url("/c"))));
        QCOMPARE(reply->rawHeader("Set-Cookie"), QByteArray("zorq_session=tok123; Path=/"));
        QNetworkReply* unknown = waitFor(nam.get(QNetworkRequest(url("/nothing"))));
        QCOMPARE(unknown->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        QCOMPARE(server.requests().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestFakeZorq)
#include "test_fakezorq.moc"
