// The demo server as kivo-fakezorq runs it: the world's routes answer, and
// any other path gets a 404 and a line in the log instead of a success that
// would hide a route the world lacks.
#include "fakezorq/demo_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using fakezorq::DemoServer;

class TestDemoServer : public QObject {
    Q_OBJECT

    QNetworkAccessManager nam;

    int status(QNetworkReply* reply) {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(5000)) return -1;
        reply->deleteLater();
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

private Q_SLOTS:
    void anUnknownPathIsA404AndALogLine() {
        QStringList log;
        DemoServer server([&log](const QString& line) { log << line; });
        QVERIFY(server.start());
        const QString base = server.http().baseUrl().toString();
        QCOMPARE(status(nam.post(QNetworkRequest(QUrl(base + "/myzorq/config/base")), "")), 200);
        QVERIFY(log.isEmpty());
        QCOMPARE(status(nam.post(QNetworkRequest(QUrl(base + "/myzorq/no/such.zorq_x")), "")), 404);
        QCOMPARE(status(nam.get(QNetworkRequest(QUrl(base + "/elsewhere?x=1")))), 404);
        QCOMPARE(log, (QStringList{QStringLiteral("no route: POST /myzorq/no/such.zorq_x"),
                                   QStringLiteral("no route: GET /elsewhere")}));
    }
};

QTEST_GUILESS_MAIN(TestDemoServer)
#include "test_demo_server.moc"
