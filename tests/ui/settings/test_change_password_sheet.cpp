/*
 * Drives the change-password sheet through its local checks, its server request and its display
 * state. Each test signs in through the fixture and resets it in cleanup. shownSheet builds and
 * shows a sheet, then fills the old, new and confirm rows. Length is counted in graphemes, so a
 * combining sequence or an emoji sequence counts once. A submit either stops at a local tip with
 * no request, or sends one updatePwd request whose outcome sets the tip, clears or keeps the
 * fields, and changes which password the fake server accepts.
 */
#include "views/settings/settings_controls.h"
#include "views/settings/sheets/change_password_sheet.h"

#include "fakezorq/fake_zorq.h"
#include "support/log_capture.h"
#include "support/settings_fixture.h"

#include <QLineEdit>
#include <QTest>

using namespace kivo;

namespace {

// Full fake-server address of the password endpoint, used to count, delay and script its requests.
const QString kPwd = test::SettingsFixture::api("/user/updatePwd");

} // namespace

class TestChangePasswordSheet : public QObject {
    Q_OBJECT
    test::SettingsFixture m_fx;

    std::unique_ptr<ChangePasswordSheet> shownSheet(const QString& old, const QString& fresh,
                                                    const QString& again) {
        auto sheet = std::make_unique<ChangePasswordSheet>(*m_fx.settings);
        sheet->show();
        sheet->oldRow()->setText(old);
        sheet->newRow()->setText(fresh);
        sheet->confirmRow()->setText(again);
        return sheet;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() { QVERIFY(m_fx.signIn()); }
    void cleanup() { m_fx.reset(); }

    // The tip column holds the expected local message, and an empty tip means the checks pass and
    // one request is sent. Six spaces pass, so whitespace counts toward the length. The
    // short-and-different row expects the length tip, so the length check is reported before the
    // mismatch.
    void localChecks_data() {
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("tip"); // empty: sent
        QTest::newRow("short and different") << u"abcde"_qs << u"xyz"_qs << u"新密码至少 6 位"_qs;
        QTest::newRow("different") << u"abcdef"_qs << u"abcdeg"_qs << u"两次输入的新密码不一致"_qs;
        QTest::newRow("six spaces") << u"      "_qs << u"      "_qs << QString();
        QTest::newRow("exactly six") << u"abc123"_qs << u"abc123"_qs << QString();
        // Six family emoji are six characters, though many code units.
        const QString family = u"👨‍👩‍👧"_qs;
        QTest::newRow("six emoji") << family.repeated(6) << family.repeated(6) << QString();
        // Five copies give five graphemes, one below the minimum of six, so the length tip appears
        // and no request is made.
        QTest::newRow("five emoji")
            << family.repeated(5) << family.repeated(5) << u"新密码至少 6 位"_qs;
    }
    void localChecks() {
        QFETCH(QString, fresh);
        QFETCH(QString, again);
        QFETCH(QString, tip);
        auto sheet = shownSheet(u"demo123"_qs, fresh, again);
        // runTask waits for the submit task to finish, so the tip and the request count are final
        // when checked.
        test::runTask(sheet->submit());
        if (tip.isEmpty()) {
            QCOMPARE(m_fx.demo.http.callCount(kPwd), 1);
            QCOMPARE(sheet->tip(), u"修改成功，请使用新密码重新登录"_qs);
        } else {
            QCOMPARE(sheet->tip(), tip);
            QCOMPARE(m_fx.demo.http.callCount(kPwd), 0);
            // A rejected submit must leave the sheet not busy, so it can be submitted again.
            QVERIFY(!sheet->busy());
        }
    }

    // An "e" followed by a combining acute counts as one, so two of them give 2. An empty string
    // gives 0, and two regional-indicator flag pairs give 2.
    void graphemes() {
        QCOMPARE(ChangePasswordSheet::graphemeCount(u"e\u0301e\u0301"_qs), 2);
        QCOMPARE(ChangePasswordSheet::graphemeCount(QString()), 0);
        QCOMPARE(ChangePasswordSheet::graphemeCount(u"🇨🇳🇨🇳"_qs), 2);
    }

    // Clicking shows the busy label at once. On success the tip appears, all three rows are
    // emptied, the label returns, the sheet stays open and the session stays signed in. The log is
    // then searched for both passwords. A logout and two login attempts show that the old password
    // is refused and the new one is accepted.
    void successEmptiesTheFieldsAndTheNewPasswordSignsIn() {
        test::LogCapture log;
        auto sheet = shownSheet(u"demo123"_qs, u"secret-2024"_qs, u"secret-2024"_qs);
        sheet->submitButton()->click();
        QCOMPARE(sheet->submitButton()->text(), u"提交中…"_qs);
        QTRY_COMPARE(sheet->tip(), u"修改成功，请使用新密码重新登录"_qs);
        QCOMPARE(sheet->oldRow()->text(), QString());
        QCOMPARE(sheet->newRow()->text(), QString());
        QCOMPARE(sheet->confirmRow()->text(), QString());
        QCOMPARE(sheet->submitButton()->text(), u"确认修改"_qs);
        QVERIFY(sheet->isVisible());
        QVERIFY(m_fx.state->account()->isLoggedIn());
        // Neither password went to the log.
        const QString logged = log.lines().join(u'\n');
        QVERIFY(!logged.contains(u"demo123"_qs));
        QVERIFY(!logged.contains(u"secret-2024"_qs));
        // The next sign-in needs the new password.
        m_fx.state->account()->handleLogout(true);
        QTRY_VERIFY(!m_fx.state->account()->isLoggedIn());
        test::runTask(m_fx.state->account()->login(u"demo"_qs, u"demo123"_qs));
        QVERIFY(!m_fx.state->account()->isLoggedIn());
        test::runTask(m_fx.state->account()->login(u"demo"_qs, u"secret-2024"_qs));
        QTRY_VERIFY(m_fx.state->account()->isLoggedIn());
    }

    // With a wrong old password, the server's message becomes the tip, all three rows keep their
    // text and busy clears.
    void failureKeepsTheFields() {
        auto sheet = shownSheet(u"wrong-one"_qs, u"secret-2024"_qs, u"secret-2024"_qs);
        test::runTask(sheet->submit());
        QCOMPARE(sheet->tip(), u"原密码错误"_qs);
        QCOMPARE(sheet->oldRow()->text(), u"wrong-one"_qs);
        QCOMPARE(sheet->newRow()->text(), u"secret-2024"_qs);
        QCOMPARE(sheet->confirmRow()->text(), u"secret-2024"_qs);
        QVERIFY(!sheet->busy());
    }

    // The first request is delayed 300 ms so the second click lands while the sheet is busy. Only
    // one request reaches the server, and the extra 100 ms wait shows no later submit replaces the
    // tip.
    void secondSubmitWhileOneRunsIsIgnored() {
        m_fx.demo.http.delayNth(kPwd, 1, 300);
        auto sheet = shownSheet(u"demo123"_qs, u"secret-2024"_qs, u"secret-2024"_qs);
        sheet->submitButton()->click();
        QVERIFY(sheet->busy());
        sheet->submitButton()->click();
        QTRY_COMPARE(sheet->tip(), u"修改成功，请使用新密码重新登录"_qs);
        QTest::qWait(100);
        QCOMPARE(m_fx.demo.http.callCount(kPwd), 1);
        QCOMPARE(sheet->tip(), u"修改成功，请使用新密码重新登录"_qs);
    }

    // The short distinct texts only fill the rows, since only the echo mode is checked.
    void fieldsAreMasked() {
        auto sheet = shownSheet(u"a"_qs, u"b"_qs, u"c"_qs);
        for (DarkFieldRow* row : {sheet->oldRow(), sheet->newRow(), sheet->confirmRow()})
            QCOMPARE(row->field()->echoMode(), QLineEdit::Password);
    }
};

QTEST_MAIN(TestChangePasswordSheet)
#include "test_change_password_sheet.moc"
