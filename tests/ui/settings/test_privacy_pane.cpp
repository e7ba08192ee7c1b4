/*
 * Exercises the privacy settings pane over a signed-in settings fixture and a fake HTTP server. It
 * checks which request each control sends, what the account store then holds, and how failures
 * roll back. Extended flags share one endpoint, updateUserExt, carrying extName and an extValue of
 * 1 or 0. Friend verification and searchability use their own endpoints, with 2 meaning off.
 * Data-driven tests pair each flag with its wire name, and shownPane builds a fresh pane each
 * time, optionally with a favourites sheet factory, so a second pane shows what the store kept.
 */
#include "views/settings/panes/privacy_pane.h"
#include "views/settings/settings_controls.h"

#include "fakezorq/fake_zorq.h"
#include "support/settings_fixture.h"
#include "support/unnamed_controls.h"

#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QTest>

using namespace kivo;
using Flag = SettingsStore::PrivacyFlag;

// Registers PrivacyFlag with the meta-type system so QTest data columns can carry it.
Q_DECLARE_METATYPE(kivo::SettingsStore::PrivacyFlag)

namespace {

// Full path of the extended-settings endpoint, shared by every flag row and by the moment range
// picker.
const QString kExt = test::SettingsFixture::api("/user/updateUserExt");

} // namespace

class TestPrivacyPane : public QObject {
    Q_OBJECT
    test::SettingsFixture m_fx;

    // Defaults to an empty FavouritesSheet, which the favourites test shows leaves the favourites
    // row hidden.
    std::unique_ptr<PrivacyPane> shownPane(FavouritesSheet favourites = {}) {
        auto pane = std::make_unique<PrivacyPane>(*m_fx.settings, std::move(favourites));
        pane->show();
        return pane;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() { QVERIFY(m_fx.signIn()); }
    void cleanup() { m_fx.reset(); }

    // One row per extended flag. name is the extName the server must receive for that flag, for
    // example uidFind for Flag::uidFind.
    void extendedSwitches_data() {
        QTest::addColumn<Flag>("flag");
        QTest::addColumn<QString>("name");
        QTest::newRow("用户 ID") << Flag::uidFind << u"uidFind"_qs;
        QTest::newRow("手机号") << Flag::phoneFind << u"phoneFind"_qs;
        QTest::newRow("邮箱") << Flag::emailFind << u"emailFind"_qs;
        QTest::newRow("用户名") << Flag::loginNameFind << u"loginNameFind"_qs;
        QTest::newRow("群聊") << Flag::groupAdd << u"groupAdd"_qs;
        QTest::newRow("二维码") << Flag::qrcodeAdd << u"qrcodeAdd"_qs;
        QTest::newRow("名片") << Flag::cardAdd << u"cardAdd"_qs;
    }
    // Each flag starts on. One click sends extValue 0 and clears the flag in the store, and a
    // second click sends 1 and sets it again, so the call count goes from 1 to 2.
    void extendedSwitches() {
        QFETCH(Flag, flag);
        QFETCH(QString, name);
        auto pane = shownPane();
        DarkToggleRow* row = pane->flagRow(flag);
        QTRY_VERIFY(row->isOn());
        row->toggle()->click();
        QTRY_COMPARE(m_fx.demo.http.callCount(kExt), 1);
        QCOMPARE(m_fx.lastParam("/user/updateUserExt", u"extName"_qs), name);
        QCOMPARE(m_fx.lastParam("/user/updateUserExt", u"extValue"_qs), u"0"_qs);
        QTRY_VERIFY(!SettingsStore::privacyFlag(m_fx.state->account()->userSettings(), flag));
        row->toggle()->click();
        QTRY_COMPARE(m_fx.demo.http.callCount(kExt), 2);
        QCOMPARE(m_fx.lastParam("/user/updateUserExt", u"extValue"_qs), u"1"_qs);
        QTRY_VERIFY(SettingsStore::privacyFlag(m_fx.state->account()->userSettings(), flag));
    }

    // Both friend switches post to their own endpoints. field is the parameter that carries 2 when
    // the switch turns off.
    void friendSwitches_data() {
        QTest::addColumn<bool>("verify");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field");
        QTest::newRow("verify") << true << u"/user/updatValid"_qs << u"fdvalidtype"_qs;
        QTest::newRow("search") << false << u"/user/updatSearchFlag"_qs << u"searchflag"_qs;
    }
    void friendSwitches() {
        QFETCH(bool, verify);
        QFETCH(QString, path);
        QFETCH(QString, field);
        auto pane = shownPane();
        DarkToggleRow* row = verify ? pane->friendVerifyRow() : pane->searchableRow();
        QTRY_VERIFY(row->isOn());
        row->toggle()->click();
        // Requests are counted under the prefixed full path, so path alone would match nothing.
        const QString full = u"/myzorq"_qs + path;
        QTRY_COMPARE(m_fx.demo.http.callCount(full), 1);
        QCOMPARE(m_fx.demo.http.requests(full).first().param(field), u"2"_qs);
        const UserSettings& s = m_fx.state->account()->userSettings();
        QTRY_VERIFY(!(verify ? s.friendVerifyOn : s.searchableOn));
        // A pane built again shows the change, though nothing was fetched.
        auto again = shownPane();
        QTRY_VERIFY(!(verify ? again->friendVerifyRow() : again->searchableRow())->isOn());
    }

    // The second updateUserExt call is set to fail. cardAdd's change is accepted first as call 1,
    // then the qrcodeAdd click is refused. Only qrcodeAdd goes back to on, while cardAdd stays
    // off.
    void failedExtendedSwitchRevertsOnlyItself() {
        auto pane = shownPane();
        QTRY_VERIFY(pane->flagRow(Flag::qrcodeAdd)->isOn());
        m_fx.demo.http.replyNth(kExt, 2, fakezorq::Reply::failure(u"设置失败"_qs));
        pane->flagRow(Flag::cardAdd)->toggle()->click();
        // Waiting for call 1 to be counted makes the qrcodeAdd click call 2, the one set to fail.
        QTRY_COMPARE(m_fx.demo.http.callCount(kExt), 1);
        pane->flagRow(Flag::qrcodeAdd)->toggle()->click();
        QTRY_COMPARE(m_fx.state->account()->errorMessage(), u"设置失败"_qs);
        QVERIFY(pane->flagRow(Flag::qrcodeAdd)->isOn());
        QVERIFY(!pane->flagRow(Flag::cardAdd)->isOn());
    }

    // Here the first extended call fails, so emailFind's change is never taken. The refused
    // searchable change must then reset every row to what the store holds. This is checked by
    // comparing shown() with userSettings, which leaves emailFind on.
    void failedFriendSwitchRevertsEverySwitch() {
        auto pane = shownPane();
        QTRY_VERIFY(pane->searchableRow()->isOn());
        // A change the server never took, then a refused one.
        m_fx.demo.http.replyNth(kExt, 1, fakezorq::Reply::failure(u"设置失败"_qs));
        pane->flagRow(Flag::emailFind)->toggle()->click();
        QTRY_COMPARE(m_fx.demo.http.callCount(kExt), 1);
        // Clears the first failure's message so the later comparison sees only the search error.
        m_fx.state->account()->clearErrorMessage();
        m_fx.demo.http.replyNth(test::SettingsFixture::api("/user/updatSearchFlag"), 1,
                                fakezorq::Reply::failure(u"搜索设置失败"_qs));
        pane->searchableRow()->toggle()->click();
        QTRY_COMPARE(m_fx.state->account()->errorMessage(), u"搜索设置失败"_qs);
        QTRY_VERIFY(pane->searchableRow()->isOn());
        QCOMPARE(pane->shown(), m_fx.state->account()->userSettings());
        QVERIFY(pane->flagRow(Flag::emailFind)->isOn());
    }

    // Choosing index 2 sends momentVisibleDays with extValue 180. Choosing the already-sent index
    // again sends nothing. The next call fails: the alert appears and the picker keeps index 3,
    // while a new pane still shows the store's unchanged value.
    void momentRange() {
        auto pane = shownPane();
        QCOMPARE(pane->rangePicker()->currentText(), u"全部"_qs);
        pane->rangePicker()->setCurrentIndex(2);
        // setCurrentIndex alone does not emit activated, so the user's choice is simulated by
        // emitting it explicitly.
        Q_EMIT pane->rangePicker()->activated(2);
        QTRY_COMPARE(m_fx.demo.http.callCount(kExt), 1);
        QCOMPARE(m_fx.lastParam("/user/updateUserExt", u"extName"_qs), u"momentVisibleDays"_qs);
        QCOMPARE(m_fx.lastParam("/user/updateUserExt", u"extValue"_qs), u"180"_qs);
        Q_EMIT pane->rangePicker()->activated(2);
        // A short wait gives a second request time to be counted if one were sent.
        QTest::qWait(50);
        QCOMPARE(m_fx.demo.http.callCount(kExt), 1);
        // A refusal shows the alert and keeps the choice.
        m_fx.demo.http.replyNth(kExt, 2, fakezorq::Reply::failure(u"设置失败"_qs));
        pane->rangePicker()->setCurrentIndex(3);
        Q_EMIT pane->rangePicker()->activated(3);
        QTRY_COMPARE(m_fx.state->account()->errorMessage(), u"设置失败"_qs);
        QCOMPARE(pane->rangePicker()->currentText(), u"最近一年"_qs);
        auto again = shownPane();
        QCOMPARE(again->rangePicker()->currentText(), u"全部"_qs);
    }

    // The range picker is read by its label, as the language picker is.
    void theRangePickerIsReadByItsLabel() {
        auto pane = shownPane();
        QAccessibleInterface* picker = QAccessible::queryAccessibleInterface(pane->rangePicker());
        QVERIFY(picker);
        // The picker must have exactly one label relation, whose accessible name is the label's
        // text.
        const auto labels = picker->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), u"允许查看的朋友圈范围"_qs);
        // Every visible control in the pane must have a name a screen reader can say, so the list
        // of unnamed ones is empty.
        QCOMPARE(test::unnamedControls(pane.get()), QStringList{});
    }

    // Without a factory the favourites row is hidden. With one, clicking the row builds the sheet
    // through the factory, which gets the pane as parent. Closing the sheet then makes
    // favouritesSheet return null.
    void favourites() {
        auto without = shownPane();
        QVERIFY(!without->favouritesRow()->isVisibleTo(without.get()));
        auto pane = shownPane([](QWidget* parent) {
            auto* sheet = new QDialog(parent);
            sheet->setWindowTitle(u"收藏的消息"_qs);
            return sheet;
        });
        QVERIFY(pane->favouritesRow()->isVisibleTo(pane.get()));
        pane->favouritesRow()->click();
        QVERIFY(pane->favouritesSheet());
        QCOMPARE(pane->favouritesSheet()->windowTitle(), u"收藏的消息"_qs);
        pane->favouritesSheet()->close();
        // Polled, since the pane may let go of the sheet only after close returns.
        QTRY_VERIFY(!pane->favouritesSheet());
    }
};

// QTEST_MAIN supplies main and runs each private slot as a test.
QTEST_MAIN(TestPrivacyPane)
#include "test_privacy_pane.moc"
