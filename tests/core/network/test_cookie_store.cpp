// The session cookie store, its cookie storage and where its secrets live.
#include "network/cookie_store.h"
#include "storage/secret_store.h"
#include "settings/user_defaults.h"
#include "support/test_env.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace kivo;

namespace {

// Used both as the API target and as the domain of every test cookie.
const QUrl kServer(QStringLiteral("https://im.example.test"));

// Domain and path are set so that cookiesForUrl(kServer) returns the cookie.
QNetworkCookie cookie(const QByteArray& name, const QByteArray& value) {
    QNetworkCookie c(name, value);
    c.setDomain(kServer.host());
    c.setPath(QStringLiteral("/"));
    return c;
}

// Reads the saved cookie list from the secrets under CookieStore::jarKey. A missing value, or JSON
// that is not an array, gives an empty array.
QJsonArray storedJar() {
    const auto text = SecretStore::value(QString::fromLatin1(CookieStore::jarKey));
    return text ? QJsonDocument::fromJson(text->toUtf8()).array() : QJsonArray();
}

} // namespace

class TestCookieStore : public QObject {
    Q_OBJECT

private:
    kivo::test::TestEnvironment m_env;
    // The one shared store, cleared in every init, so cookies and secrets do not carry over
    // between tests.
    CookieStore& store() { return CookieStore::shared(); }
    SharedCookieJar* jar() { return store().cookieStorage(); }

private Q_SLOTS:
    void init() {
        m_env.resetDefaults();
        store().clear();
        UserDefaults::setValue(QStringLiteral("kivo.apiTarget"), kServer.toString());
    }

    // With no token there is no header, and a token stored as an empty string still gives none.
    // The name defaults to zorq_session, kivo.cookieName overrides it, and zorq_cookiename
    // overrides both when both are set.
    void headerNeedsAToken() {
        QCOMPARE(store().cookieHeader(), std::nullopt);
        SecretStore::setValue(QStringLiteral("zorq_cookie"), QString());
        QCOMPARE(store().cookieHeader(), std::nullopt);
        QCOMPARE(store().token(), std::optional<QString>(QString()));
        SecretStore::setValue(QStringLiteral("zorq_cookie"), QStringLiteral("t1"));
        QCOMPARE(store().cookieHeader(), std::optional<QString>(QStringLiteral("zorq_session=t1")));
        UserDefaults::setValue(QStringLiteral("kivo.cookieName"), QStringLiteral("SID"));
        QCOMPARE(store().cookieHeader(), std::optional<QString>(QStringLiteral("SID=t1")));
        UserDefaults::setValue(QStringLiteral("zorq_cookiename"), QStringLiteral("zsid"));
        QCOMPARE(store().cookieHeader(), std::optional<QString>(QStringLiteral("zsid=t1")));
    }

    // Only names made of HTTP token characters are accepted. Separators, spaces, control
    // characters, non-ASCII and the empty name are refused.
    void renamingTakesOnlyValidTokens_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "zorq_sid" << true;
        QTest::newRow("punctuation") << "a.b-c!#$%&'*+^`|~" << true;
        QTest::newRow("semicolon") << "a;b" << false;
        QTest::newRow("header break") << "a\r\nX-Evil: 1" << false;
        QTest::newRow("space") << "a b" << false;
        QTest::newRow("equals") << "a=b" << false;
        QTest::newRow("non ascii") << u"会话"_qs << false;
        QTest::newRow("empty") << "" << false;
    }

    // A refused name leaves the default in place and writes neither defaults key. An accepted one
    // is written to both.
    void renamingTakesOnlyValidTokens() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        store().setCookieName(name);
        QCOMPARE(store().cookieName(), accepted ? name : QStringLiteral("zorq_session"));
        QCOMPARE(UserDefaults::contains(QStringLiteral("zorq_cookiename")), accepted);
        QCOMPARE(UserDefaults::contains(QStringLiteral("kivo.cookieName")), accepted);
    }

    // Cookies are scanned in insertion order, and the first whose name contains zorq becomes the
    // token, the login-cookie secret and the cookie name under both keys. The saved list still
    // holds all three cookies, including the one without zorq.
    void savingPicksTheFirstZorqCookie() {
        jar()->insertCookie(cookie("other", "o"));
        jar()->insertCookie(cookie("zorq_tmp", "early"));
        jar()->insertCookie(cookie("zorq_session", "exact"));
        store().saveFromHTTPCookieStorage(kServer);
        // The earlier cookie whose name merely contains zorq wins.
        QCOMPARE(store().token(), std::optional<QString>(QStringLiteral("early")));
        QCOMPARE(SecretStore::value(QStringLiteral("zorq_login_cookie")),
                 std::optional<QString>(QStringLiteral("early")));
        QCOMPARE(UserDefaults::stringValue(QStringLiteral("zorq_cookiename")),
                 QStringLiteral("zorq_tmp"));
        QCOMPARE(UserDefaults::stringValue(QStringLiteral("kivo.cookieName")),
                 QStringLiteral("zorq_tmp"));
        const QJsonArray list = storedJar();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).toObject().value("name").toString(), QStringLiteral("other"));
        QCOMPARE(list.at(0).toObject().value("domain").toString(), kServer.host());
        QCOMPARE(list.at(0).toObject().value("path").toString(), QStringLiteral("/"));
        // A session cookie is saved without an expires field.
        QVERIFY(!list.at(0).toObject().contains("expires"));
    }

    // No cookie name contains zorq, so the stored token stays. The list is still saved, with its
    // one cookie.
    void savingWithoutAMatchKeepsTheToken() {
        SecretStore::setValue(QStringLiteral("zorq_cookie"), QStringLiteral("kept"));
        jar()->insertCookie(cookie("lb", "node1"));
        store().saveFromHTTPCookieStorage(kServer);
        QCOMPARE(store().token(), std::optional<QString>(QStringLiteral("kept")));
        QCOMPARE(storedJar().size(), 1);

        // No cookies at all: the token stays, the list becomes empty and a
        // later restore brings back nothing, not even the token.
        jar()->setAllCookies({});
        store().saveFromHTTPCookieStorage(kServer);
        QCOMPARE(store().token(), std::optional<QString>(QStringLiteral("kept")));
        // An empty jar is saved as an empty JSON array rather than removed. That is why the
        // restore below brings back nothing instead of falling back to the token.
        QCOMPARE(SecretStore::value(QString::fromLatin1(CookieStore::jarKey)),
                 std::optional<QString>("[]"));
        store().restoreToHTTPCookieStorage();
        QVERIFY(jar()->allCookies().isEmpty());
    }

    // Expiries are seconds since the epoch as doubles. Only zorq_session and lb come back for the
    // server URL, in list order; the expired cookie and the one without a path do not.
    void restoreBringsBackTheList() {
        const double future =
            QDateTime::currentDateTimeUtc().addDays(3).toMSecsSinceEpoch() / 1000.0;
        const double past =
            QDateTime::currentDateTimeUtc().addDays(-3).toMSecsSinceEpoch() / 1000.0;
        const QJsonArray list{
            QJsonObject{{"name", "zorq_session"},
                        {"value", "v1"},
                        {"domain", kServer.host()},
                        {"path", "/"},
                        {"expires", future}},
            QJsonObject{{"name", "nopath"}, {"value", "v2"}, {"domain", kServer.host()}},
            QJsonObject{{"name", "old"},
                        {"value", "v3"},
                        {"domain", kServer.host()},
                        {"path", "/"},
                        {"expires", past}},
            QJsonObject{{"name", "lb"}, {"value", "v4"}, {"domain", kServer.host()}, {"path", "/"}},
        };
        SecretStore::setValue(
            QString::fromLatin1(CookieStore::jarKey),
            QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
        UserDefaults::setValue(QStringLiteral("zorq_cookiename"), QStringLiteral("zorq_session"));
        store().restoreToHTTPCookieStorage();
        // Restoring also copies zorq_cookiename into kivo.cookieName.
        QCOMPARE(UserDefaults::stringValue(QStringLiteral("kivo.cookieName")),
                 QStringLiteral("zorq_session"));
        const QList<QNetworkCookie> restored = jar()->cookiesForUrl(kServer);
        QCOMPARE(restored.size(), 2);
        QCOMPARE(restored.at(0).name(), QByteArray("zorq_session"));
        // Compared at whole seconds, since future carries a fraction that qint64 truncates.
        QCOMPARE(restored.at(0).expirationDate().toSecsSinceEpoch(), qint64(future));
        QCOMPARE(restored.at(1).name(), QByteArray("lb"));
    }

    // An expiry far beyond any calendar still means "keeps": the cookie comes
    // back rather than being read as long past.
    void restoreKeepsCookiesWithFarExpiries() {
        // 1e300 seconds lies far beyond any representable date, and -1e300 far before the epoch.
        // Only the first cookie is expected back.
        const QJsonArray list{
            QJsonObject{{"name", "zorq_session"},
                        {"value", "far"},
                        {"domain", kServer.host()},
                        {"path", "/"},
                        {"expires", 1e300}},
            QJsonObject{{"name", "gone"},
                        {"value", "x"},
                        {"domain", kServer.host()},
                        {"path", "/"},
                        {"expires", -1e300}},
        };
        SecretStore::setValue(
            QString::fromLatin1(CookieStore::jarKey),
            QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
        store().restoreToHTTPCookieStorage();
        const QList<QNetworkCookie> restored = jar()->cookiesForUrl(kServer);
        QCOMPARE(restored.size(), 1);
        QCOMPARE(restored.at(0).value(), QByteArray("far"));
        QVERIFY(restored.at(0).expirationDate() > QDateTime::currentDateTimeUtc().addYears(1000));
    }

    // A cookie list kept in the user defaults by an earlier build moves to the
    // secrets as it is, and is restored from there.
    void listInTheDefaultsIsRestored() {
        const QVariantList list{
            QVariantMap{{"name", "zorq_session"},
                        {"value", "old-run"},
                        {"domain", kServer.host()},
                        {"path", "/"}},
        };
        // The list and a separate token are both present. The restore below brings back the list's
        // cookie, not one built from the token.
        UserDefaults::setValue(QString::fromLatin1(CookieStore::jarKey), list);
        SecretStore::setValue(QStringLiteral("zorq_cookie"), QStringLiteral("token-only"));
        // Reopens the secrets file, so values held only in memory are not what the restore sees.
        SecretStore::useFile(SecretStore::fallbackFilePath()); // a new run
        store().restoreToHTTPCookieStorage();
        // The list leaves the defaults and now sits in the secrets, with its one cookie.
        QVERIFY(!UserDefaults::contains(QString::fromLatin1(CookieStore::jarKey)));
        const QList<QNetworkCookie> restored = jar()->allCookies();
        QCOMPARE(restored.size(), 1);
        QCOMPARE(restored.at(0).value(), QByteArray("old-run"));
        QCOMPARE(storedJar().size(), 1);
    }

    // With no saved list, one session cookie is built from the token under the default name, on
    // the API host and path /.
    void restoreWithoutAListUsesTheToken() {
        SecretStore::setValue(QStringLiteral("zorq_cookie"), QStringLiteral("tok"));
        store().restoreToHTTPCookieStorage();
        const QList<QNetworkCookie> restored = jar()->allCookies();
        QCOMPARE(restored.size(), 1);
        QCOMPARE(restored.at(0).name(), QByteArray("zorq_session"));
        QCOMPARE(restored.at(0).value(), QByteArray("tok"));
        QCOMPARE(restored.at(0).domain(), kServer.host());
        QCOMPARE(restored.at(0).path(), QStringLiteral("/"));
        QVERIFY(restored.at(0).isSessionCookie());
    }

    // clear removes the token, the login-cookie secret, the saved list and every cookie in the
    // jar, including one for another domain. The cookie name set earlier survives.
    void clearEmptiesEverythingButTheName() {
        store().setCookieName(QStringLiteral("zsid"));
        jar()->insertCookie(cookie("zsid", "t"));
        QNetworkCookie elsewhere("x", "y");
        elsewhere.setDomain(QStringLiteral("other.example"));
        elsewhere.setPath(QStringLiteral("/"));
        jar()->insertCookie(elsewhere);
        store().saveFromHTTPCookieStorage(kServer);
        QVERIFY(store().token());
        store().clear();
        QCOMPARE(store().token(), std::nullopt);
        QCOMPARE(SecretStore::value(QStringLiteral("zorq_login_cookie")), std::nullopt);
        QCOMPARE(SecretStore::value(QString::fromLatin1(CookieStore::jarKey)), std::nullopt);
        QVERIFY(jar()->allCookies().isEmpty());
        QCOMPARE(store().cookieName(), QStringLiteral("zsid"));
    }

    // Without a keyring the secrets go to a file only the user can read, and
    // never into the user defaults.
    void secretsLiveInAPrivateFile() {
        // The test environment has no keyring, so usesFile must be true.
        jar()->insertCookie(cookie("zorq_session", "very-secret-token"));
        store().saveFromHTTPCookieStorage(kServer);
        QVERIFY(SecretStore::usesFile());
        const QString path = SecretStore::fallbackFilePath();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("very-secret-token"));
        // The file must have no group or other access and no owner execute bit, but must be
        // readable and writable by its owner.
        QCOMPARE(file.permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther | QFileDevice::ExeOwner),
                 QFileDevice::Permissions());
        QVERIFY(file.permissions() & QFileDevice::ReadOwner);
        QVERIFY(file.permissions() & QFileDevice::WriteOwner);

        QFile defaults(UserDefaults::filePath());
        QVERIFY(defaults.open(QIODevice::ReadOnly));
        QVERIFY(!defaults.readAll().contains("very-secret-token"));

        // Another process start reads the same file.
        SecretStore::useFile(path);
        QCOMPARE(store().token(), std::optional<QString>(QStringLiteral("very-secret-token")));
    }

    // A token kept in the user defaults by an earlier build moves out of them.
    void secretsMoveOutOfTheDefaults() {
        // The token is set in the defaults, then the secrets file is reopened as a new start
        // would.
        UserDefaults::setValue(QStringLiteral("zorq_cookie"), QStringLiteral("legacy"));
        SecretStore::useFile(SecretStore::fallbackFilePath()); // a new run
        // Reading the token moves it out of the defaults. A second reopen still finds it, so it
        // was written to the secrets file.
        QCOMPARE(store().token(), std::optional<QString>(QStringLiteral("legacy")));
        QVERIFY(!UserDefaults::contains(QStringLiteral("zorq_cookie")));
        SecretStore::useFile(SecretStore::fallbackFilePath());
        QCOMPARE(store().token(), std::optional<QString>(QStringLiteral("legacy")));
    }
};

QTEST_GUILESS_MAIN(TestCookieStore)
#include "test_cookie_store.moc"
