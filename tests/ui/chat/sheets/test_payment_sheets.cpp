// The red-packet and transfer forms against the demo world: what each form
// sends, when it refuses, and what the waiting pane shows.
#include "services/store/payment_store.h"
#include "support/fake_pane_sheet_opener.h"
#include "support/payment_fixture.h"
#include "views/chat/message_pane_state.h"
#include "views/chat/pane_sheets.h"
#include "views/chat/sheets/pay_confirm_flow.h"
#include "views/chat/sheets/pay_local_confirm_pane.h"
#include "views/chat/sheets/payment_sheets.h"
#include "views/chat/sheets/send_red_packet_sheet.h"
#include "views/chat/sheets/send_transfer_sheet.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

// Registering Reply as a metatype is what lets aRefusedCreateKeepsTheForm_data use Reply as a
// QTest data column.
Q_DECLARE_METATYPE(fakezorq::Reply)

using namespace kivo;
using namespace kivo::test;
using fakezorq::Reply;
using test::PaymentFixture;

namespace {
// This is a sentinel meaning "leave the field as the sheet filled it". The helpers compare against
// it by value and skip setText when they see it.
const QString kKeep = QStringLiteral("<keep>");
// The group chat's display name, which appears in the expected displayTarget and hint strings.
const QString kTeam = QStringLiteral("Kivo 体验群");
} // namespace

// As in the flow tests, the fixture is started once for the class and reset before each test.
class TestPaymentSheets : public QObject {
    Q_OBJECT
    PaymentFixture f;

    // Fills a sheet, submits and waits for the pane.
    static bool submitRedPacket(SendRedPacketSheet& sheet, const QString& amount,
                                const QString& count, bool lucky, const QString& remark) {
        sheet.amountField()->setText(amount);
        // With kKeep, the count and remark fields keep whatever the sheet put in them. For the
        // remark, the rows show that this is the blessing text.
        if (count != kKeep) sheet.countField()->setText(count);
        sheet.luckySwitch()->setChecked(lucky);
        if (remark != kKeep) sheet.remarkField()->setText(remark);
        sheet.submitButton()->click();
        return QTest::qWaitFor([&] { return sheet.showsPane(); }, 5000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    void requestFields_data() {
        QTest::addColumn<bool>("transfer");
        QTest::addColumn<qint64>("chat");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("lucky");
        QTest::addColumn<QString>("remark");
        // Only the fields that vary per row are listed here. The red and transfer helpers below
        // add the rest before each row is stored.
        QTest::addColumn<QStringList>("fields"); // those that differ by row
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("paneAmount");
        QTest::addColumn<QString>("paneRemark");

        const QString blessing = QStringLiteral("恭喜发财，大吉大利");
        // Every red-packet row also expects payType=1, the chat's chatlinkid and the remark. The
        // remark is the blessing when the row keeps it, and otherwise the row's text sent
        // unchanged.
        auto red = [&](const char* name, qint64 chat, const char* amount, const QString& count,
                       bool lucky, const QString& remark, QStringList fields, const QString& hint,
                       const char* pane, const QString& paneRemark) {
            fields << QStringLiteral("payType=1") << QStringLiteral("chatlinkid=%1").arg(chat)
                   << QStringLiteral("remark=") + (remark == kKeep ? blessing : remark);
            QTest::newRow(name) << false << chat << QString::fromUtf8(amount) << count << lucky
                                << remark << fields << hint << QString::fromUtf8(pane)
                                << paneRemark;
        };
        // One yuan is 100 fen, and split into 3 shares that gives 33 fen each. Only 99 fen are
        // sent and the leftover fen is dropped, while the hint shows 0.33 per person and the pane
        // shows the ¥1.00 that was typed.
        red("group normal leaves a remainder", PaymentFixture::kGroupChat, "1", "3", false, kKeep,
            {"amount=99", "singleAmount=33", "packetCount=3", "packetType=1",
             "displayTitle=普通红包", "displayTarget=" + kTeam + " · 3 个"},
            "普通红包 · 每人 0.33 元 · 3 个", "¥1.00", blessing);
        // The hint divides the typed 0.01 by 5, which is 0.002 and shows as 0.00. The request
        // instead gives each share 1 fen, so amount=5 exceeds the one fen typed, while the pane
        // shows ¥0.01.
        red("group normal of one-fen shares", PaymentFixture::kGroupChat, "0.01", "5", false, kKeep,
            {"amount=5", "singleAmount=1", "packetCount=5", "packetType=1", "displayTitle=普通红包",
             "displayTarget=" + kTeam + " · 5 个"},
            "普通红包 · 每人 0.00 元 · 5 个", "¥0.01", blessing);
        // For a lucky packet, singleAmount carries the whole 1000 fen instead of a per-share
        // amount, packetType is 2, and the hint shows the total rather than an amount per person.
        red("group lucky", PaymentFixture::kGroupChat, "10", "4", true, kKeep,
            {"amount=1000", "singleAmount=1000", "packetCount=4", "packetType=2",
             "displayTitle=拼手气红包", "displayTarget=" + kTeam + " · 4 个"},
            "拼手气 · 共 10.00 元 · 4 个", "¥10.00", blessing);
        // In a private chat the count is left as the sheet set it, and one packet is sent to the
        // peer.
        red("private", PaymentFixture::kPrivateChat, "6.66", kKeep, false, kKeep,
            {"amount=666", "singleAmount=666", "packetCount=1", "packetType=1",
             "displayTitle=个人红包", "displayTarget=李雷"},
            "发给好友 · 6.66 元", "¥6.66", blessing);
        // Here 0.29 yuan must become 29 fen. Truncating a binary floating-point 0.29 × 100 would
        // give 28.
        red("rounded not truncated", PaymentFixture::kPrivateChat, "0.29", kKeep, false, kKeep,
            {"amount=29", "singleAmount=29", "packetCount=1", "packetType=1",
             "displayTitle=个人红包", "displayTarget=李雷"},
            "发给好友 · 0.29 元", "¥0.29", blessing);
        // An empty count, a zero count and a count too large for any integer all fall back to one
        // share. So 3 yuan goes out as a single packet of 300 fen.
        for (const char* count : {"", "0", "99999999999999999999"})
            red(qPrintable(QStringLiteral("count '%1' is one share").arg(count)),
                PaymentFixture::kGroupChat, "3", QString::fromLatin1(count), false, kKeep,
                {"amount=300", "singleAmount=300", "packetCount=1", "packetType=1",
                 "displayTitle=普通红包", "displayTarget=" + kTeam + " · 1 个"},
                "普通红包 · 每人 3.00 元 · 1 个", "¥3.00", blessing);
        red("remark emptied", PaymentFixture::kPrivateChat, "5", kKeep, false, "",
            {"amount=500", "singleAmount=500", "packetCount=1", "packetType=1",
             "displayTitle=个人红包", "displayTarget=李雷"},
            "发给好友 · 5.00 元", "¥5.00", "");
        // The request carries the three spaces exactly as typed, while the pane shows an empty
        // remark.
        red("remark of spaces", PaymentFixture::kPrivateChat, "5", kKeep, false, "   ",
            {"amount=500", "singleAmount=500", "packetCount=1", "packetType=1",
             "displayTitle=个人红包", "displayTarget=李雷"},
            "发给好友 · 5.00 元", "¥5.00", "");

        // Transfer rows always pay in the private chat and send the remark untrimmed.
        auto transfer = [](const char* name, const char* amount, const QString& remark,
                           const char* fen, const char* pane, const QString& paneRemark) {
            const QString f = QString::fromLatin1(fen);
            QTest::newRow(name) << true << PaymentFixture::kPrivateChat << QString::fromUtf8(amount)
                                << QString() << false << remark
                                << QStringList{"amount=" + f,        "singleAmount=" + f,
                                               "packetCount=1",      "packetType=1",
                                               "payType=2",          "displayTitle=转账",
                                               "displayTarget=李雷", "toUid=10002",
                                               "chatlinkid=101",     "remark=" + remark}
                                << QStringLiteral("转给 李雷 · 支付密码在手机确认")
                                << QString::fromUtf8(pane) << paneRemark;
        };
        // Typed amounts are rounded to fen. For example, 1e2 parses as 100 yuan (10000 fen), 0.005
        // rounds up to 1 fen, and 12.345 rounds to 1235. The row named "just below a half" sends
        // 1.005 as 100 fen.
        transfer("transfer exponent", "1e2", "", "10000", "¥100.00", "");
        transfer("transfer half a fen", "0.005", "", "1", "¥0.01", "");
        transfer("transfer halves away from zero", "12.345", "午饭", "1235", "¥12.35", "午饭");
        transfer("transfer just below a half", "1.005", "", "100", "¥1.00", "");
        // The raw remark, with its spaces and tab, goes into the request. The pane shows it
        // trimmed.
        transfer("transfer remark as typed", "8", "  午饭 AA \t", "800", "¥8.00",
                 QStringLiteral("午饭 AA"));
    }
    void requestFields() {
        QFETCH(bool, transfer);
        QFETCH(qint64, chat);
        QFETCH(QString, amount);
        QFETCH(QString, count);
        QFETCH(bool, lucky);
        QFETCH(QString, remark);
        QFETCH(QStringList, fields);
        // No poll before the pane is read.
        auto store = f.signedInWithChat(chat, std::chrono::seconds(60));
        QVERIFY(store);
        // A single owner for whichever sheet the row builds, so both branches share the checks
        // that follow.
        std::unique_ptr<QDialog> dialog;
        PayLocalConfirmPane* pane = nullptr;
        QString hint;
        if (transfer) {
            auto* sheet = new SendTransferSheet(*store->payments());
            dialog.reset(sheet);
            sheet->show();
            sheet->amountField()->setText(amount);
            sheet->remarkField()->setText(remark);
            // The hint is read before submitting, while the form is still the page in view.
            hint = sheet->hintText();
            sheet->confirmButton()->click();
            QTRY_VERIFY_WITH_TIMEOUT(sheet->showsPane(), 5000);
            pane = sheet->pane();
        } else {
            auto* sheet = new SendRedPacketSheet(*store->payments());
            dialog.reset(sheet);
            sheet->show();
            sheet->amountField()->setText(amount);
            if (count != kKeep) sheet->countField()->setText(count);
            sheet->luckySwitch()->setChecked(lucky);
            if (remark != kKeep) sheet->remarkField()->setText(remark);
            hint = sheet->amountHint();
            // submitRedPacket sets the same values again and then submits.
            QVERIFY(submitRedPacket(*sheet, amount, count, lucky, remark));
            pane = sheet->pane();
        }
        QTEST(hint, "hint");
        const auto sent = f.http.requests(PaymentFixture::kCreate);
        QCOMPARE(sent.size(), 1);
        // The rows list their fields in no set order. Sorting them is what lets them compare
        // against formLines.
        fields.sort();
        QCOMPARE(PaymentFixture::formLines(sent.first()), fields);
        QTEST(pane->amountText(), "paneAmount");
        QTEST(pane->remarkText(), "paneRemark");
        const QString target = sent.first().param(QStringLiteral("displayTarget"));
        // What the pane shows for target and kind is checked against the values the request
        // actually sent.
        QCOMPARE(pane->targetText(), target);
        QCOMPARE(pane->kindText(), sent.first().param(QStringLiteral("displayTitle")));
        // The pane starts on its notification line with no error. The 60-second setting above
        // keeps a poll from changing it before it is read.
        QCOMPARE(pane->statusText(), QStringLiteral("已通知手机，请在手机上确认"));
        QCOMPARE(pane->errorText(), QString());
    }

    void amountsThatCannotBePaid_data() {
        QTest::addColumn<bool>("transfer");
        QTest::addColumn<QString>("amount");
        // These are transfer inputs that must not be payable: surrounding spaces, a comma, less
        // than half a fen, non-finite or huge values, a negative amount and full-width digits.
        for (const char* typed :
             {"", "0", "0.00", " 5", "5 ", "5,5", "0.004", "inf", "nan", "1e30", "-3", "１２"})
            QTest::newRow(qPrintable(QStringLiteral("transfer '%1'").arg(typed)))
                << true << QString::fromUtf8(typed);
        for (const char* typed : {"", ".", "0", "0.00", "99999999999999999999", "abc", "１２"})
            QTest::newRow(qPrintable(QStringLiteral("red packet '%1'").arg(typed)))
                << false << QString::fromUtf8(typed);
    }
    void amountsThatCannotBePaid() {
        QFETCH(bool, transfer);
        QFETCH(QString, amount);
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        if (transfer) {
            SendTransferSheet sheet(*store->payments());
            sheet.amountField()->setText(amount);
            QVERIFY(!sheet.canNext());
            QVERIFY(!sheet.confirmButton()->isEnabled());
            // Calling goConfirm directly goes around the disabled button. It must still neither
            // show an error nor send anything.
            sheet.goConfirm();
            QCOMPARE(sheet.errorText(), QString());
        } else {
            SendRedPacketSheet sheet(*store->payments());
            sheet.amountField()->setText(amount);
            QVERIFY(!sheet.canSubmit());
            QVERIFY(!sheet.submitButton()->isEnabled());
            QCOMPARE(sheet.amountHint(), QStringLiteral("填写金额后即可发包"));
            // Likewise for the red packet: forcing a submit is a silent no-op.
            sheet.submitIfPossible();
            QCOMPARE(sheet.errorText(), QString());
        }
        // The store's own requests go on; no create is among them.
        QVERIFY(
            !QTest::qWaitFor([&] { return f.http.callCount(PaymentFixture::kCreate) > 0; }, 150));
    }

    void amountFieldFiltersWhatIsTyped() {
        auto store = f.signedInWithChat(PaymentFixture::kGroupChat);
        QVERIFY(store);
        SendRedPacketSheet sheet(*store->payments());
        sheet.show();
        // Typed letters are dropped as they are entered.
        QTest::keyClicks(sheet.amountField(), QStringLiteral("12.3a4"));
        QCOMPARE(sheet.amountField()->text(), QStringLiteral("12.34"));
        // Text set in one go is filtered too: the currency sign and the second dot go, so "¥1.2.3"
        // becomes "1.23".
        sheet.amountField()->setText(QStringLiteral("¥1.2.3"));
        QCOMPARE(sheet.amountField()->text(), QStringLiteral("1.23"));
        QTest::keyClicks(sheet.countField(), QStringLiteral("x2"));
        // The count field keeps digits only. Because "x2" ends as "12", the field must have
        // started at "1".
        QCOMPARE(sheet.countField()->text(), QStringLiteral("12"));
    }

    void aDoubleSubmitSendsOneCreate() {
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        // The create answer is held back 300 ms, so the second submit below happens while the
        // first is still sending.
        f.http.delayNth(PaymentFixture::kCreate, 1, 300);
        SendTransferSheet sheet(*store->payments());
        sheet.show();
        sheet.amountField()->setText(QStringLiteral("5"));
        sheet.confirmButton()->click();
        QVERIFY(sheet.flow()->sending());
        QVERIFY(!sheet.confirmButton()->isEnabled());
        QCOMPARE(sheet.confirmButton()->accessibleName(), QStringLiteral("请求中…"));
        // A second submit while sending sends nothing, so only one create reaches the server.
        sheet.goConfirm();
        QTRY_VERIFY_WITH_TIMEOUT(sheet.showsPane(), 5000);
        QCOMPARE(f.http.callCount(PaymentFixture::kCreate), 1);
        QVERIFY(!sheet.flow()->sending());
    }

    void aRefusedCreateKeepsTheForm_data() {
        QTest::addColumn<Reply>("suffixed");
        QTest::addColumn<Reply>("bare");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("bareCalls");
        // The suffixed path answers with a refusal, so the bare path is never tried. The sheet
        // then shows its own fixed text rather than the server's message.
        QTest::newRow("refused without an id")
            << Reply::failure(QStringLiteral("余额不足")) << Reply::success()
            << QStringLiteral("创建支付确认失败") << 0;
        // Both paths fail. The error reports the bare path's status, 502, because that attempt
        // came last.
        QTest::newRow("both paths fail")
            << Reply::raw(500, "x") << Reply::raw(502, "y") << QStringLiteral("HTTP 502") << 1;
        QTest::newRow("not an object") << Reply::raw(500, "x") << Reply::json(QJsonArray{1})
                                       << QStringLiteral("响应不是 JSON 对象") << 1;
    }
    // After any refused create, the form stays with every value as typed and the submit button is
    // enabled again.
    void aRefusedCreateKeepsTheForm() {
        QFETCH(Reply, suffixed);
        QFETCH(Reply, bare);
        auto store = f.signedInWithChat(PaymentFixture::kGroupChat);
        QVERIFY(store);
        f.http.setReply(PaymentFixture::kCreate, suffixed);
        f.http.setReply(PaymentFixture::kCreateBare, bare);
        SendRedPacketSheet sheet(*store->payments());
        sheet.show();
        sheet.amountField()->setText(QStringLiteral("8.8"));
        sheet.countField()->setText(QStringLiteral("2"));
        sheet.remarkField()->setText(QStringLiteral("加油"));
        sheet.submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.flow()->sending(), 5000);
        QTEST(sheet.errorText(), "error");
        QTEST(f.http.callCount(PaymentFixture::kCreateBare), "bareCalls");
        QVERIFY(!sheet.showsPane());
        QCOMPARE(sheet.amountField()->text(), QStringLiteral("8.8"));
        QCOMPARE(sheet.countField()->text(), QStringLiteral("2"));
        QCOMPARE(sheet.remarkField()->text(), QStringLiteral("加油"));
        QVERIFY(sheet.submitButton()->isEnabled());
    }

    void aCreateThatSucceedsWithoutTheSuffixGoesOn() {
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        // Only the first create fails, with 404. The bare path then succeeds, and its id is the
        // one the flow keeps.
        f.http.failNth(PaymentFixture::kCreate, 1, 404);
        SendTransferSheet sheet(*store->payments());
        sheet.amountField()->setText(QStringLiteral("3"));
        sheet.confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(sheet.showsPane(), 5000);
        QCOMPARE(f.http.callCount(PaymentFixture::kCreateBare), 1);
        QCOMPARE(sheet.flow()->pendingId(), f.world->money().lastPendingId());
    }

    void aTransferNeedsAOneToOneChat_data() {
        QTest::addColumn<qint64>("chat"); // 0: none open
        QTest::newRow("group") << PaymentFixture::kGroupChat;
        QTest::newRow("no chat") << qint64(0);
    }
    void aTransferNeedsAOneToOneChat() {
        QFETCH(qint64, chat);
        auto store = f.signedInWithChat(chat ? std::optional<qint64>(chat) : std::nullopt);
        QVERIFY(store);
        SendTransferSheet sheet(*store->payments());
        sheet.amountField()->setText(QStringLiteral("5"));
        // The button is enabled with only an amount entered. The one-to-one check happens on
        // click, not while the amount is typed.
        QVERIFY(sheet.confirmButton()->isEnabled());
        sheet.confirmButton()->click();
        QCOMPARE(sheet.errorText(), QStringLiteral("仅支持私聊转账"));
        QVERIFY(!sheet.flow()->sending());
        // The hint names the open group, or falls back to "好友" when no chat is open.
        QCOMPARE(sheet.hintText(),
                 chat ? QStringLiteral("转给 ") + kTeam + QStringLiteral(" · 支付密码在手机确认")
                      : QStringLiteral("转给 好友 · 支付密码在手机确认"));
        QCOMPARE(f.http.callCount(PaymentFixture::kCreate), 0);
    }

    void aRedPacketNeedsAChat() {
        auto store = f.signedInWithChat(std::nullopt);
        QVERIFY(store);
        SendRedPacketSheet sheet(*store->payments());
        sheet.amountField()->setText(QStringLiteral("5"));
        QVERIFY(sheet.submitButton()->isEnabled());
        sheet.submitButton()->click();
        // Without an open chat, the click shows an error and sends no request.
        QCOMPARE(sheet.errorText(), QStringLiteral("未选择会话"));
        QCOMPARE(f.http.callCount(PaymentFixture::kCreate), 0);
    }

    void returnSubmitsNothing() {
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        SendRedPacketSheet red(*store->payments());
        red.show();
        red.amountField()->setText(QStringLiteral("5"));
        for (QLineEdit* field : {red.amountField(), red.remarkField()}) {
            // QDialog's default-button handling could turn Return or Enter into a submit or close.
            // Both dialogs must stay open with no create sent.
            QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClick(field, Qt::Key_Enter);
        }
        SendTransferSheet transfer(*store->payments());
        transfer.show();
        transfer.amountField()->setText(QStringLiteral("5"));
        for (QLineEdit* field : {transfer.amountField(), transfer.remarkField()})
            QTest::keyClick(field, Qt::Key_Return);
        // The store's own requests go on; no create is among them.
        QVERIFY(
            !QTest::qWaitFor([&] { return f.http.callCount(PaymentFixture::kCreate) > 0; }, 150));
        QVERIFY(red.isVisible());
        QVERIFY(transfer.isVisible());
    }

    void theRedPacketSheetFollowsTheOpenChat() {
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        SendRedPacketSheet sheet(*store->payments());
        sheet.show();
        sheet.amountField()->setText(QStringLiteral("9"));
        // This test checks that the sheet tracks the selected chat live.
        QCOMPARE(sheet.subtitleText(), QStringLiteral("个人红包"));
        // Taller than its usual size where the fonts need the room.
        QVERIFY(sheet.height() >= 420);
        const int privateHeight = sheet.height();
        QVERIFY(!sheet.groupCardShown());
        // After switching to the group, the subtitle, height and group card all update. The hint
        // is recomputed with the default count of one: 9 yuan over 1 share is "每人 9.00 元 · 1 个".
        QVERIFY(PaymentFixture::select(*store, PaymentFixture::kGroupChat));
        QCOMPARE(sheet.subtitleText(), QStringLiteral("群红包"));
        QVERIFY(sheet.height() >= 480);
        QVERIFY(sheet.height() > privateHeight);
        QVERIFY(sheet.groupCardShown());
        QCOMPARE(sheet.amountHint(), QStringLiteral("普通红包 · 每人 9.00 元 · 1 个"));
    }

    // At the sheet's own size the whole form shows without scrolling, down
    // to the hint line, and to the error line when a create was refused.
    void theRedPacketFormShowsWhole_data() {
        QTest::addColumn<qint64>("chat");
        QTest::addColumn<bool>("refused");
        QTest::newRow("private") << PaymentFixture::kPrivateChat << false;
        QTest::newRow("group") << PaymentFixture::kGroupChat << false;
        QTest::newRow("group, refused") << PaymentFixture::kGroupChat << true;
    }
    void theRedPacketFormShowsWhole() {
        QFETCH(qint64, chat);
        QFETCH(bool, refused);
        auto store = f.signedInWithChat(chat);
        QVERIFY(store);
        SendRedPacketSheet sheet(*store->payments());
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        sheet.amountField()->setText(QStringLiteral("88.88"));
        if (refused) {
            // Only the suffixed create path is refused here.
            f.http.setReply(PaymentFixture::kCreate, Reply::failure(QStringLiteral("余额不足")));
            sheet.submitButton()->click();
            QTRY_VERIFY_WITH_TIMEOUT(!sheet.errorText().isEmpty(), 5000);
        }
        auto* scroll = sheet.findChild<QScrollArea*>();
        QVERIFY(scroll);
        QLabel* last = nullptr;
        // Whichever matching label comes last in findChildren order is the one checked.
        for (QLabel* label : scroll->widget()->findChildren<QLabel*>())
            if (label->text() == (refused ? sheet.errorText() : sheet.amountHint())) last = label;
        QVERIFY(last);
        // The label counts as shown when its rectangle, mapped into viewport coordinates, lies
        // wholly inside the viewport.
        const auto shown = [&] {
            const QRect place(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
            return scroll->viewport()->rect().contains(place);
        };
        // QTRY gives the layout time to settle after show and after the error appears. The message
        // reports viewport, content and sheet heights if the check fails.
        QTRY_VERIFY2(shown(), qPrintable(QStringLiteral("%1 of %2 shown at a sheet %3 high")
                                             .arg(scroll->viewport()->height())
                                             .arg(scroll->widget()->height())
                                             .arg(sheet.height())));
        QTRY_VERIFY2(!scroll->verticalScrollBar()->isVisible(),
                     qPrintable(QStringLiteral("%1 of %2")
                                    .arg(scroll->viewport()->height())
                                    .arg(scroll->widget()->height())));
    }

    void everyControlHasANameAndTextsArePlain() {
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        SendRedPacketSheet red(*store->payments());
        SendTransferSheet transfer(*store->payments());
        for (QDialog* sheet : std::initializer_list<QDialog*>{&red, &transfer}) {
            // Each button must have something for accessibility tools: an accessible name or,
            // failing that, visible text.
            for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>())
                QVERIFY2(!button->accessibleName().isEmpty() || !button->text().isEmpty(),
                         qPrintable(button->objectName()));
            for (QLineEdit* field : sheet->findChildren<QLineEdit*>())
                QVERIFY(!field->accessibleName().isEmpty());
            // A form taller than the sheet scrolls; its bar is a control too.
            for (QScrollBar* bar : sheet->findChildren<QScrollBar*>())
                QVERIFY(bar->orientation() == Qt::Horizontal || !bar->accessibleName().isEmpty());
            // Every non-empty label must use plain text, so what it shows is never read as rich
            // text.
            for (QLabel* label : sheet->findChildren<QLabel*>())
                QVERIFY(label->textFormat() == Qt::PlainText || label->text().isEmpty());
        }
        QCOMPARE(red.closeButton()->toolTip(), QStringLiteral("关闭"));
        QCOMPARE(red.pane()->backButton()->accessibleName(), QStringLiteral("返回"));
        QCOMPARE(red.pane()->cancelButton()->accessibleName(), QStringLiteral("取消支付"));
    }

    void addedToThePanesTable() {
        auto store = f.makeStore();
        MessagePaneState state;
        FakePaneSheetOpener opened;
        // A scope is built with no parent widget, from a store that has no chat open.
        const PaneSheetScope scope{*store, state, opened, nullptr};
        PaneSheets sheets;
        // addPaymentSheets fills both factory slots, and each factory must build its own sheet
        // type. The unique_ptrs delete the dialogs when the test ends.
        addPaymentSheets(sheets);
        QVERIFY(sheets.redPacket && sheets.transfer);
        std::unique_ptr<QDialog> redSheet(sheets.redPacket(scope));
        std::unique_ptr<QDialog> transferSheet(sheets.transfer(scope));
        QVERIFY(qobject_cast<SendRedPacketSheet*>(redSheet.get()));
        QVERIFY(qobject_cast<SendTransferSheet*>(transferSheet.get()));
    }
};

QTEST_MAIN(TestPaymentSheets)
#include "test_payment_sheets.moc"
