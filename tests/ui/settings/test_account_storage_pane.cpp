/*
 * Exercises the account-and-storage settings pane against a signed-in fixture backed by a fake
 * server. The tests cover how the stored auto-download size limit is read and clamped, how typed
 * size text is filtered and stored, which switch changes write user defaults, how the
 * auto-download choice travels to and from the server, and when the cache figure is measured
 * again. Each test signs in afresh and empties the app cache in init, and cleanup resets the
 * fixture, so no test sees another's defaults, requests or cache files. Panes come from shownPane,
 * which shows them so that work done when a pane appears runs.
 */
#include "views/settings/panes/account_storage_pane.h"
#include "views/settings/settings_controls.h"

#include "fakezorq/fake_zorq.h"
#include "settings/local_prefs.h"
#include "settings/user_defaults.h"
#include "storage/app_cache.h"
#include "support/settings_fixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace kivo;

namespace {

const QString kMaxKey = QString::fromLatin1(LocalPrefs::kAutoDownloadMaxMB);
const QString kAutoKey = QString::fromLatin1(LocalPrefs::kAutoDownloadSmallFiles);

// Adds all six byte categories of a fresh cache measurement and formats the sum as the pane would.
// The expected label therefore comes from what is on disk, not from a fixed string.
QString totalNow() {
    const AppCache::Breakdown b = AppCache::measure();
    return AppCache::Breakdown::format(b.mediaBytes + b.avatarBytes + b.miniBytes + b.tempBytes +
                                       b.urlCacheBytes + b.systemCacheBytes);
}

} // namespace

class TestAccountStoragePane : public QObject {
    Q_OBJECT
    test::SettingsFixture m_fx;

    // The epoch goes straight to the pane, and a later setCacheEpoch is what triggers a new
    // measurement. The returned unique_ptr owns the widget, so resetting it destroys the pane.
    std::unique_ptr<AccountStoragePane> shownPane(int epoch = 0) {
        auto pane = std::make_unique<AccountStoragePane>(*m_fx.settings, epoch);
        pane->show();
        return pane;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() {
        QVERIFY(m_fx.signIn());
        // Clearing the cache here is what makes a fresh pane's first cache label read 0 KB.
        AppCache::clear(true);
    }
    void cleanup() { m_fx.reset(); }

    // Expected mapping from stored value to shown limit: an absent, zero or negative value falls
    // back to 20, values from 1 to 998 show as stored, and anything above 999 is capped. For
    // example, a stored 1500 shows "999" and maxMB() returns 999.
    void storedLimitMapping_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("absent") << QVariant() << u"20"_qs;
        QTest::newRow("zero") << QVariant(0) << u"20"_qs;
        QTest::newRow("negative") << QVariant(-3) << u"20"_qs;
        QTest::newRow("one") << QVariant(1) << u"1"_qs;
        QTest::newRow("998") << QVariant(998) << u"998"_qs;
        QTest::newRow("1500") << QVariant(1500) << u"999"_qs;
        QTest::newRow("5000") << QVariant(5000) << u"999"_qs;
    }
    void storedLimitMapping() {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        // Only valid rows write a value, so the absent row runs with the key unset and covers the
        // default path.
        if (stored.isValid()) UserDefaults::setValue(kMaxKey, stored);
        auto pane = shownPane();
        QCOMPARE(pane->sizeField()->text(), shown);
        QCOMPARE(pane->maxMB(), shown.toInt());
    }

    // The field keeps what its filter lets through, and only a positive plain-digit number is
    // stored, capped at 999. For example, "abc" empties the field and "25x" becomes "25" and
    // stores 25. "0", full-width digits, an overflowing number and a Roman numeral stay visible
    // but store nothing, so maxMB stays 20.
    void sizeField_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<int>("maxMB");
        QTest::newRow("letters") << u"abc"_qs << QString() << QVariant() << 20;
        QTest::newRow("trailing letter") << u"25x"_qs << u"25"_qs << QVariant(25) << 25;
        QTest::newRow("zero") << u"0"_qs << u"0"_qs << QVariant() << 20;
        QTest::newRow("capped") << u"1500"_qs << u"1500"_qs << QVariant(999) << 999;
        QTest::newRow("emptied") << QString() << QString() << QVariant() << 20;
        QTest::newRow("full-width") << u"２５"_qs << u"２５"_qs << QVariant() << 20;
        QTest::newRow("overflow") << u"99999999999999999999"_qs << u"99999999999999999999"_qs
                                  << QVariant() << 20;
        QTest::newRow("roman numeral") << u"Ⅻ7"_qs << u"Ⅻ7"_qs << QVariant() << 20;
    }
    void sizeField() {
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QVariant, stored);
        QFETCH(int, maxMB);
        auto pane = shownPane();
        // Setting the text runs the pane's change handling as typing would, so the field, maxMB
        // and defaults can be checked right away.
        pane->sizeField()->setText(typed);
        QCOMPARE(pane->sizeField()->text(), field);
        QCOMPARE(pane->maxMB(), maxMB);
        // An invalid stored column means the key must still be absent, not written with a default.
        if (stored.isValid())
            QCOMPARE(UserDefaults::intValue(kMaxKey), stored.toLongLong());
        else
            QVERIFY(!UserDefaults::contains(kMaxKey));
    }

    // The switch starts on with no stored key. A user click writes false, but a programmatic
    // setOn(true) must not write, so the stored value stays false.
    void keepHistorySwitchWritesOnlyUserChanges() {
        auto pane = shownPane();
        QVERIFY(pane->keepHistoryRow()->isOn());
        const QString key = QString::fromLatin1(LocalPrefs::kKeepChatHistory);
        QVERIFY(!UserDefaults::contains(key));
        pane->keepHistoryRow()->toggle()->click();
        QCOMPARE(UserDefaults::value(key), QVariant(false));
        pane->keepHistoryRow()->setOn(true);
        QCOMPARE(UserDefaults::value(key), QVariant(false));
    }

    // Turning auto-download off writes the local default and sends exactly one updateChatSettings
    // request whose only form item is autodownloadotherflag=2. The test then waits for the account
    // store to reflect the change. A rebuilt pane reads "off" from that store without sending a
    // second request.
    void autoDownloadOffIsSentAndKept() {
        auto pane = shownPane();
        QTRY_VERIFY(pane->autoDownload());
        pane->autoDownloadSwitch()->click();
        QVERIFY(!pane->autoDownload());
        QCOMPARE(UserDefaults::value(kAutoKey), QVariant(false));
        QTRY_COMPARE(m_fx.calls("/user/updateChatSettings"), 1);
        const auto request =
            m_fx.demo.http.requests(test::SettingsFixture::api("/user/updateChatSettings"))
                .constFirst();
        QCOMPARE(request.formItems(),
                 (QList<QPair<QString, QString>>{{u"autodownloadotherflag"_qs, u"2"_qs}}));
        // The store keeps what the server took, so a rebuilt pane shows it.
        QTRY_VERIFY(!m_fx.state->account()->userSettings().autoDownload);
        pane.reset();
        auto again = shownPane();
        // The 50 ms wait gives the rebuilt pane time to send anything on appearance, so the count
        // of 1 shows nothing more went out.
        QTest::qWait(50);
        QVERIFY(!again->autoDownload());
        QCOMPARE(m_fx.calls("/user/updateChatSettings"), 1);
    }

    // The first update request is made to fail with HTTP 500. The pane still shows "off" and the
    // local default stays false, no error message is raised, and the account store keeps
    // autoDownload true because the server did not take the change.
    void autoDownloadFailureIsSilent() {
        auto pane = shownPane();
        m_fx.demo.http.failNth(test::SettingsFixture::api("/user/updateChatSettings"), 1, 500);
        pane->autoDownloadSwitch()->click();
        QTRY_COMPARE(m_fx.calls("/user/updateChatSettings"), 1);
        QTest::qWait(50);
        QVERIFY(!pane->autoDownload());
        QCOMPARE(UserDefaults::value(kAutoKey), QVariant(false));
        QCOMPARE(m_fx.state->account()->errorMessage(), QString());
        QVERIFY(m_fx.state->account()->userSettings().autoDownload);
    }

    // The server flag 2 is fetched into the store before the pane exists, while the local default
    // says true. On appearance the pane adopts "off", overwrites the default with false and sends
    // flag 2 back once. clearRequests makes that count of 1 refer only to the pane's own request.
    void appearanceAdoptsTheServerValueAndSendsItBack() {
        m_fx.server().autodownloadotherflag = 2;
        test::runTask(m_fx.state->account()->refreshUserSettings(true));
        m_fx.demo.http.clearRequests();
        UserDefaults::setValue(kAutoKey, true);
        auto pane = shownPane();
        QTRY_VERIFY(!pane->autoDownload());
        QCOMPARE(UserDefaults::value(kAutoKey), QVariant(false));
        QTRY_COMPARE(m_fx.calls("/user/updateChatSettings"), 1);
        QCOMPARE(m_fx.lastParam("/user/updateChatSettings", u"autodownloadotherflag"_qs), u"2"_qs);
    }

    // The label is measured when the pane appears, giving 0 KB for the empty cache. Writing a 3
    // MiB media file alone leaves it unchanged, and only setCacheEpoch(1) brings the new total,
    // which ends in MB.
    void cacheFigureFollowsTheEpoch() {
        auto pane = shownPane();
        QTRY_COMPARE(pane->cacheLabel(), u"0 KB"_qs);
        QDir().mkpath(AppCache::mediaDir());
        QFile file(QDir(AppCache::mediaDir()).filePath(u"big.bin"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3 * 1024 * 1024, 'x'));
        file.close();
        // The figure stays until something asks for a new one.
        QTest::qWait(50);
        QCOMPARE(pane->cacheLabel(), u"0 KB"_qs);
        pane->setCacheEpoch(1);
        QTRY_COMPARE(pane->cacheLabel(), totalNow());
        QVERIFY(pane->cacheLabel().endsWith(u" MB"_qs));
    }

    // The profile button's accessible name joins a fixed prefix with the signed-in user's name and
    // falls back to a dash after logout. A click emits profileRequested exactly once.
    void profileRowWithoutUser() {
        auto pane = shownPane();
        QTRY_COMPARE(pane->profileButton()->accessibleName(), u"个人资料 演示用户"_qs);
        QSignalSpy asked(pane.get(), &AccountStoragePane::profileRequested);
        static_cast<QAbstractButton*>(pane->profileButton())->click();
        QCOMPARE(asked.count(), 1);
        m_fx.state->account()->handleLogout(false);
        QTRY_COMPARE(pane->profileButton()->accessibleName(), u"个人资料 —"_qs);
    }
};

QTEST_MAIN(TestAccountStoragePane)
#include "test_account_storage_pane.moc"
