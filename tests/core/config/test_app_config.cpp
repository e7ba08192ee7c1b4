/*
 * Tests how AppConfig builds addresses. API URLs come from a configured base, the fixed "/myzorq"
 * segment, a path and an optional suffix. Resource URLs are resolved against a resource base.
 * Several tests check the fall back to the built-in server, which happens when the setting is
 * absent, is not text, or is not an http(s) address. The last test covers the version string and
 * the update installer's error texts. The settings live in UserDefaults, and the shared test
 * environment resets them before each test.
 */
#include "config/app_config.h"
#include "config/app_update.h"
#include "settings/user_defaults.h"
#include "support/test_env.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace kivo;

class TestAppConfig : public QObject {
    Q_OBJECT
    test::TestEnvironment env;

private Q_SLOTS:
    // In QtTest, init runs before every test function and before each data row. A row that leaves
    // the key absent therefore really finds it absent.
    void init() { env.resetDefaults(); }

    void apiURL_data() {
        QTest::addColumn<QString>("base"); // "<none>" leaves the key absent
        QTest::addColumn<QString>("path");
        QTest::addColumn<PathSuffix>("suffix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("suffix added") << "http://h:1" << "/mp/app/recommend" << PathSuffix::zorq << "http://h:1/myzorq/mp/app/recommend.zorq_x";
        QTest::newRow("leading slash added") << "http://h:1" << "chat/list" << PathSuffix::zorq << "http://h:1/myzorq/chat/list.zorq_x";
        QTest::newRow("no suffix") << "http://h:1" << "/user/curr" << PathSuffix::none << "http://h:1/myzorq/user/curr";
        QTest::newRow("already zorq_x") << "http://h:1" << "/a.zorq_x" << PathSuffix::zorq << "http://h:1/myzorq/a.zorq_x";
        QTest::newRow("already admin_x") << "http://h:1" << "/a.admin_x" << PathSuffix::zorq << "http://h:1/myzorq/a.admin_x";
        // Only an exact, lower-case suffix that is already present is kept. ".ZORQ_X" does not
        // count as one, so ".zorq_x" is still appended to it.
        QTest::newRow("suffix is case-sensitive") << "http://h:1" << "/a.ZORQ_X" << PathSuffix::zorq << "http://h:1/myzorq/a.ZORQ_X.zorq_x";
        QTest::newRow("base trailing slashes") << "http://h:1//" << "/chat/list" << PathSuffix::none << "http://h:1/myzorq/chat/list";
        QTest::newRow("built-in default") << "<none>" << "/x" << PathSuffix::none << QString(AppConfig::kDefaultServer) + "/myzorq/x";
    }
    void apiURL() {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(PathSuffix, suffix);
        QFETCH(QString, expected);
        if (base != "<none>") UserDefaults::setValue(AppConfig::kApiTargetKey, base);
        QCOMPARE(AppConfig::apiURL(path, suffix).toString(), expected);
        QCOMPARE(AppConfig::apiBaseURL().toString() + "/myzorq", expected.left(expected.indexOf("/myzorq") + 7));
    }

    void resolveResourceURL_data() {
        QTest::addColumn<QString>("resBase");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("relative") << "http://res:2/" << "a/b.png" << "http://res:2/a/b.png";
        QTest::newRow("relative with slash") << "http://res:2/" << "/a/b.png" << "http://res:2/a/b.png";
        QTest::newRow("absolute https kept") << "http://res:2" << "https://other.example/x.png" << "https://other.example/x.png";
        QTest::newRow("absolute http kept") << "http://res:2" << "http://other.example/x.png" << "http://other.example/x.png";
        QTest::newRow("upper-case scheme is relative") << "http://res:2" << "HTTPS://x/y" << "http://res:2/HTTPS://x/y";
        QTest::newRow("empty") << "http://res:2" << "" << "";
        // A scheme with no host gives no URL at all. It is not joined to the base.
        QTest::newRow("scheme only") << "http://res:2" << "https://" << "";
        // A base that is no web address is not used: the built-in server is.
        QTest::newRow("httpx base") << "httpx://evil.example" << "a.png" << QString(AppConfig::kDefaultServer) + "/a.png";
        // A file: base is rejected in the same way as the httpx: one, and resolution falls back to
        // the built-in server.
        QTest::newRow("file base") << "file:///etc" << "passwd" << QString(AppConfig::kDefaultServer) + "/passwd";
        // An empty base is no resource server: nothing resolves against it.
        QTest::newRow("empty base") << "" << "a.png" << "";
    }
    void resolveResourceURL() {
        QFETCH(QString, resBase);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        UserDefaults::setValue(AppConfig::kResTargetKey, resBase);
        const auto url = AppConfig::resolveResourceURL(path);
        // A missing result compares as an empty string, which matches the rows whose expected
        // column is empty.
        QCOMPARE(url ? url->toString() : QString(), expected);
    }

    void resourceBaseFollowsSetting() {
        // With no resource key set, resources resolve against the built-in server. Right after the
        // key is written, the next call already uses the new base.
        QCOMPARE(AppConfig::resolveResourceURL(QString("x"))->toString(), QString(AppConfig::kDefaultServer) + "/x");
        UserDefaults::setValue(AppConfig::kResTargetKey, "http://new:9");
        QCOMPARE(AppConfig::resolveResourceURL(QString("x"))->toString(), QString("http://new:9/x"));
        // A missing path gives no URL whatever the base is.
        QVERIFY(!AppConfig::resolveResourceURL(std::nullopt));
    }

    void addressesThatHoldNoTextFallBackToTheBuiltInServer() {
        // A list or an object is no address; a number still reads as its text.
        UserDefaults::setJson(AppConfig::kApiTargetKey, QJsonArray{"http://a:1"});
        UserDefaults::setJson(AppConfig::kResTargetKey, QJsonObject{{"url", "http://r:2"}});
        QCOMPARE(AppConfig::apiBaseURL().toString(), QString(AppConfig::kDefaultServer));
        QCOMPARE(AppConfig::resolveResourceURL(QString("x"))->toString(), QString(AppConfig::kDefaultServer) + "/x");
        UserDefaults::setValue(AppConfig::kApiTargetKey, "");
        // An empty text base does not fall back, unlike a list or an object. The result is only
        // the "/myzorq" path with no host.
        QCOMPARE(AppConfig::apiURL("/u", PathSuffix::none).toString(), QString("/myzorq/u"));
    }

    void versionAndUpdateTexts() {
        // The expected value is the application's version string.
        QCOMPARE(AppConfig::appVersion(), QString("1.0.0"));
        using E = AppUpdateInstaller::InstallError;
        // downloadFailed puts its reason after a fixed prefix. The other two errors have fixed
        // texts.
        QCOMPARE(E::downloadFailed("超时").localizedDescription(), QString("下载失败：超时"));
        QCOMPARE(E::badURL().localizedDescription(), QString("更新地址无效"));
        QCOMPARE(E::emptyFile().localizedDescription(), QString("下载文件为空"));
    }
};

QTEST_GUILESS_MAIN(TestAppConfig)
#include "test_app_config.moc"
