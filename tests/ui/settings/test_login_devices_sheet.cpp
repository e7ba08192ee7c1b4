/*
 * Covers the login-devices sheet: the first load with its spinner, how list rows get titles and
 * details, empty and failed loads, signing another device out and reloading, and closing during a
 * load. By default the fake server lists two devices, and the first is the current one. The sheet
 * starts loading when shown, while reload and signOut return tasks that runTask drives to
 * completion. Failures surface through the account's error message, not through the sheet.
 */
#include "views/settings/settings_controls.h"
#include "views/settings/sheets/login_devices_sheet.h"

#include "fakezorq/fake_zorq.h"
#include "services/store/lists/login_device_list_model.h"
#include "support/settings_fixture.h"

#include <QJsonArray>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace kivo;

namespace {

// Endpoint addresses used to delay, script and count list and removal requests.
const QString kList = test::SettingsFixture::api("/user/listLoginDevices");
const QString kRemove = test::SettingsFixture::api("/user/removeLoginDevice");

} // namespace

class TestLoginDevicesSheet : public QObject {
    Q_OBJECT
    test::SettingsFixture m_fx;

    std::unique_ptr<LoginDevicesSheet> shownSheet() {
        auto sheet = std::make_unique<LoginDevicesSheet>(*m_fx.settings);
        sheet->show();
        return sheet;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() { QVERIFY(m_fx.signIn()); }
    void cleanup() { m_fx.reset(); }

    // The first list request is delayed 200 ms so the loading state can be seen: spinner on, empty
    // text off. Once two rows arrive, row 0 is marked current and has no sign-out button. Row 1's
    // button has an accessible name built from the action and the device title. Its detail joins
    // the IP and the time with two spaces.
    void firstLoad() {
        m_fx.demo.http.delayNth(kList, 1, 200);
        auto sheet = shownSheet();
        QVERIFY(sheet->loading());
        QVERIFY(sheet->spinnerShown());
        QVERIFY(!sheet->emptyTextShown());
        QTRY_COMPARE(sheet->model()->rowCount(), 2);
        QVERIFY(!sheet->loading());
        QVERIFY(!sheet->spinnerShown());
        QVERIFY(!sheet->emptyTextShown());
        const QModelIndex current = sheet->model()->index(0);
        QVERIFY(current.data(LoginDeviceListModel::IsCurrentRole).toBool());
        QVERIFY(current.data(Qt::AccessibleTextRole).toString().endsWith(u"本机"_qs));
        QVERIFY(!sheet->signOutButton(0));
        QPushButton* other = sheet->signOutButton(1);
        QVERIFY(other);
        QCOMPARE(other->text(), u"下线"_qs);
        QCOMPARE(other->accessibleName(), u"下线 Kivo 手机版"_qs);
        QCOMPARE(sheet->model()->index(1).data(LoginDeviceListModel::DetailRole).toString(),
                 u"10.0.0.8  2024-05-01 08:30"_qs);
    }

    // The title prefers a non-blank displayLabel, then deviceinfo, then a fallback, and a label of
    // only spaces counts as blank. The detail is built from ip and time and is empty when neither
    // is present. Markup in deviceinfo comes back unchanged as plain text.
    void titlesAndDetails_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::newRow("label wins") << QJsonObject{{"sessionid", "a"},
                                                   {"displayLabel", "我的电脑"},
                                                   {"deviceinfo", "Linux"}}
                                    << u"我的电脑"_qs << QString();
        QTest::newRow("blank label") << QJsonObject{{"sessionid", "a"},
                                                    {"displayLabel", "  "},
                                                    {"deviceinfo", "Linux"},
                                                    {"ip", "1.2.3.4"}}
                                     << u"Linux"_qs << u"1.2.3.4"_qs;
        QTest::newRow("nothing") << QJsonObject{{"sessionid", "a"}, {"time", "昨天"}}
                                 << u"未知设备"_qs << u"昨天"_qs;
        QTest::newRow("markup stays text")
            << QJsonObject{{"sessionid", "a"}, {"deviceinfo", "<b>x</b>"}} << u"<b>x</b>"_qs
            << QString();
    }
    void titlesAndDetails() {
        QFETCH(QJsonObject, row);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        // from yields an empty value for rows it rejects. Every row here has a sessionid and must
        // parse.
        const auto device = LoginDevice::from(row);
        QVERIFY(device);
        QCOMPARE(LoginDeviceListModel::titleOf(*device), title);
        QCOMPARE(LoginDeviceListModel::detailOf(*device), detail);
    }

    void emptyList() {
        // An empty array ends loading with the empty text shown and no rows.
        m_fx.demo.http.setReply(kList, fakezorq::Reply::success(QJsonArray()));
        auto sheet = shownSheet();
        QTRY_VERIFY(!sheet->loading());
        QVERIFY(sheet->emptyTextShown());
        QCOMPARE(sheet->model()->rowCount(), 0);
    }

    // A failed first load raises the server's message and shows the empty text.
    void failureRaisesTheAlert() {
        m_fx.demo.http.replyNth(kList, 1, fakezorq::Reply::failure(u"服务繁忙"_qs));
        auto sheet = shownSheet();
        QTRY_COMPARE(m_fx.state->account()->errorMessage(), u"服务繁忙"_qs);
        QVERIFY(!sheet->loading());
        QVERIFY(sheet->emptyTextShown());
        // A later failure keeps the rows already shown.
        m_fx.state->account()->clearErrorMessage();
        test::runTask(sheet->reload());
        QCOMPARE(sheet->model()->rowCount(), 2);
        // Counting list calls in this test, the first failed and the second reload succeeded, so
        // the third is the next reload.
        m_fx.demo.http.replyNth(kList, 3, fakezorq::Reply::failure(u"服务繁忙"_qs));
        test::runTask(sheet->reload());
        QCOMPARE(m_fx.state->account()->errorMessage(), u"服务繁忙"_qs);
        QCOMPARE(sheet->model()->rowCount(), 2);
    }

    // Clicking row 1's button removes demo-phone on the server, then sends exactly one more list
    // request. The result is one row and no other devices left in server state.
    void signOutThenReload() {
        auto sheet = shownSheet();
        QTRY_COMPARE(sheet->model()->rowCount(), 2);
        const int loads = m_fx.demo.http.callCount(kList);
        sheet->signOutButton(1)->click();
        QTRY_COMPARE(sheet->model()->rowCount(), 1);
        QCOMPARE(m_fx.demo.http.callCount(kList), loads + 1);
        QCOMPARE(m_fx.lastParam("/user/removeLoginDevice", u"sessionid"_qs), u"demo-phone"_qs);
        QVERIFY(m_fx.server().devices.isEmpty());
    }

    // signOut is called directly with the session id. The failure sets the account error, keeps
    // both rows and sends no list request.
    void failedSignOutKeepsTheRow() {
        auto sheet = shownSheet();
        QTRY_COMPARE(sheet->model()->rowCount(), 2);
        m_fx.demo.http.replyNth(kRemove, 1, fakezorq::Reply::failure(u"下线失败"_qs));
        const int loads = m_fx.demo.http.callCount(kList);
        test::runTask(sheet->signOut(u"demo-phone"_qs));
        QCOMPARE(m_fx.state->account()->errorMessage(), u"下线失败"_qs);
        QCOMPARE(sheet->model()->rowCount(), 2);
        QCOMPARE(m_fx.demo.http.callCount(kList), loads);
    }

    // The first list request fails after 200 ms, and the sheet is destroyed while still loading.
    // After the request completes and 400 ms more pass, no error message has been raised.
    void closingDuringTheFirstLoadShowsNoAlert() {
        m_fx.demo.http.replyNth(kList, 1, fakezorq::Reply::failure(u"服务繁忙"_qs));
        m_fx.demo.http.delayNth(kList, 1, 200);
        auto sheet = shownSheet();
        QVERIFY(sheet->loading());
        sheet.reset();
        QTRY_COMPARE(m_fx.demo.http.callCount(kList), 1);
        QTest::qWait(400);
        QCOMPARE(m_fx.state->account()->errorMessage(), QString());
    }
};

QTEST_MAIN(TestLoginDevicesSheet)
#include "test_login_devices_sheet.moc"
