// Waiting for the phone: polling a pending payment, its outcomes, and
// leaving the pane by "返回", "取消支付" or closing, against the demo world.
#include "services/store/payment_store.h"
#include "support/payment_fixture.h"
#include "views/chat/sheets/pay_confirm_flow.h"
#include "views/chat/sheets/pay_local_confirm_pane.h"
#include "views/chat/sheets/send_red_packet_sheet.h"
#include "views/chat/sheets/send_transfer_sheet.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace kivo;
using fakezorq::Reply;
using test::PaymentFixture;

// The fixture f is started once for the whole class in initTestCase and reset before every test by
// init. Each test therefore begins with fresh request counters and a fresh demo world, while
// sharing one fake server.
class TestPayConfirmFlow : public QObject {
    Q_OBJECT
    PaymentFixture f;

    // A transfer of `amount` submitted from the private chat, its pane shown.
    static bool waiting(SendTransferSheet& sheet, const QString& amount = QStringLiteral("5"),
                        const QString& remark = QString()) {
        sheet.show();
        sheet.amountField()->setText(amount);
        sheet.remarkField()->setText(remark);
        sheet.confirmButton()->click();
        // qWaitFor returns false if the pane has not appeared within 5000 ms. Callers wrap this in
        // QVERIFY, so a test stops there instead of dereferencing a pending id that was never set.
        return QTest::qWaitFor([&] { return sheet.showsPane(); }, 5000);
    }

    // Status polls are counted on both paths, suffixed and bare, because a failed poll is retried
    // on the bare path (see thePhoneNeverAnswers). Counting only one of them would miss polls.
    int statusCalls() const {
        return f.http.callCount(PaymentFixture::kStatus) +
               f.http.callCount(PaymentFixture::kStatusBare);
    }

private Q_SLOTS:
    // If start fails here, QTest runs none of the test functions.
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // Each row gives four things: the status the demo world settles the payment with, an optional
    // server message, the expected error line (empty for none) and the expected wait status. In
    // the last row, a six-line message is expected on the pane cut to its first four lines plus an
    // ellipsis.
    void outcomes_data() {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<QString>("failMsg"); // empty: none
        QTest::addColumn<QString>("error");   // empty: no error line
        QTest::addColumn<QString>("waitStatus");
        QTest::newRow("paid") << qint64(1) << ""
                              << ""
                              << "支付成功";
        QTest::newRow("refused with a message") << qint64(2) << "对方账户异常"
                                                << "对方账户异常"
                                                << "未完成支付";
        QTest::newRow("cancelled on the phone") << qint64(2) << ""
                                                << "已取消/拒绝"
                                                << "未完成支付";
        QTest::newRow("expired") << qint64(3) << ""
                                 << "确认已超时"
                                 << "已过期";
        QTest::newRow("failed with a message") << qint64(4) << "余额不足"
                                               << "余额不足"
                                               << "支付失败";
        QTest::newRow("failed") << qint64(4) << ""
                                << "支付失败"
                                << "支付失败";
        QTest::newRow("long message cut to a few lines") << qint64(4) << "1\n2\n3\n4\n5\n6"
                                                         << "1\n2\n3\n4…"
                                                         << "支付失败";
    }
    void outcomes() {
        QFETCH(qint64, status);
        QFETCH(QString, failMsg);
        QFETCH(QString, error);
        QFETCH(QString, waitStatus);
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        SendTransferSheet sheet(*store->payments());
        QSignalSpy finished(&sheet, &QDialog::finished);
        const int history = f.world->historySize(PaymentFixture::kPrivateConversation);
        QVERIFY(waiting(sheet));
        const qint64 id = *sheet.flow()->pendingId();
        // An empty row message becomes nullopt, so the settled payment carries no message at all
        // rather than an empty one.
        f.world->money().settle(id, status,
                                failMsg.isEmpty() ? std::nullopt : std::optional(failMsg));
        // Every row's status is final, so polling must stop by itself once the settled answer is
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.flow()->polling(), 5000);
        QCOMPARE(sheet.flow()->waitStatus(), waitStatus);
        // The expected localError is chosen in three steps. An empty error column expects no
        // error. Otherwise the server message wins when the row gives one, and the fixed error
        // text is used when it does not. For "long message cut to a few lines", localError holds
        // all six lines, while the pane's errorText checked below holds the cut four.
        QCOMPARE(sheet.flow()->localError().value_or(QString()), error.isEmpty()     ? QString()
                                                                 : failMsg.isEmpty() ? error
                                                                                     : failMsg);
        // Only a paid status closes the sheet; every other outcome leaves the pane open.
        if (status == 1) {
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
            QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
            // The transfer arrives in the chat as a message of its own.
            QCOMPARE(f.world->historySize(PaymentFixture::kPrivateConversation), history + 1);
            return;
        }
        QCOMPARE(finished.count(), 0);
        QVERIFY(sheet.showsPane());
        QCOMPARE(sheet.pane()->errorText(), error);
        QCOMPARE(sheet.pane()->statusText(), waitStatus);
        // After a refused, expired or failed answer, the flow still holds the same pending id.
        QCOMPARE(sheet.flow()->pendingId(), id);
        // Polling has stopped.
        const int calls = statusCalls();
        // Other parts of the signed-in store may still talk to the server
        // meanwhile: only the payment's own calls are counted.
        QSignalSpy later(&f.http, &fakezorq::FakeZorq::requestReceived);
        // For 150 ms the loop waits on any request to arrive, which keeps the event loop turning
        // so that a leftover poll timer would fire and be counted. The wait is clamped to at least
        // 1 ms, so a remaining time of zero is never passed.
        const QDeadlineTimer quiet(150);
        while (!quiet.hasExpired())
            later.wait(int(std::max<qint64>(1, quiet.remainingTime())));
        QCOMPARE(statusCalls(), calls);
    }

    // There are two ways the phone never answers: the server keeps reporting the payment as
    // pending, or every status request fails.
    void thePhoneNeverAnswers_data() {
        QTest::addColumn<bool>("pollsFail");
        QTest::addColumn<QString>("waitStatus");
        QTest::newRow("pending every time") << false << QStringLiteral("等待手机确认…");
        QTest::newRow("every poll fails") << true << QStringLiteral("已通知手机，请在手机上确认");
    }
    void thePhoneNeverAnswers() {
        QFETCH(bool, pollsFail);
        auto store = f.signedInWithChat(PaymentFixture::kGroupChat);
        QVERIFY(store);
        if (pollsFail) {
            // Both paths fail, with 500 and 503, so each poll tries the suffixed path and then the
            // bare one.
            f.http.setReply(PaymentFixture::kStatus, Reply::raw(500, "down"));
            f.http.setReply(PaymentFixture::kStatusBare, Reply::raw(503, "down"));
        }
        SendRedPacketSheet sheet(*store->payments());
        // This shortens the waiting to three polls 20 ms apart, so the flow gives up in well under
        // the 5000 ms allowed below.
        sheet.flow()->setPollTimings(std::chrono::milliseconds(20), 3);
        sheet.show();
        sheet.amountField()->setText(QStringLiteral("2"));
        sheet.submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(sheet.showsPane(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.flow()->polling(), 5000);
        // Giving up shows the same error in both rows. The status line differs: a pending answer
        // sets its own text, while failing polls leave the line the pane started with.
        QCOMPARE(sheet.pane()->errorText(), QStringLiteral("等待超时，请重试"));
        QTEST(sheet.pane()->statusText(), "waitStatus");
        // Three polls, each tried with and without the suffix when it fails.
        QCOMPARE(f.http.callCount(PaymentFixture::kStatus), 3);
        // When polls only ever answer pending, the bare path is never tried.
        QCOMPARE(f.http.callCount(PaymentFixture::kStatusBare), pollsFail ? 3 : 0);
        // Giving up cancels nothing on the server.
        QCOMPARE(f.http.callCount(PaymentFixture::kCancel), 0);
    }

    void theFirstPollComesOneIntervalAfterThePane() {
        // The 60-second setting puts the first poll, one interval after the pane appears, far
        // outside the 200 ms watched below.
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat, std::chrono::seconds(60));
        QVERIFY(store);
        SendTransferSheet sheet(*store->payments());
        QVERIFY(waiting(sheet));
        QVERIFY(sheet.flow()->polling());
        // This is stricter than counting status calls: no request of any kind may reach the server
        // within 200 ms of the pane showing.
        QVERIFY(!QSignalSpy(&f.http, &fakezorq::FakeZorq::requestReceived).wait(200));
        QCOMPARE(statusCalls(), 0);
    }

    void backCancelsTheOldOrderAndKeepsTheForm() {
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        SendTransferSheet sheet(*store->payments());
        // The remark has leading and trailing spaces so the test can check that "返回" restores it
        // exactly as typed.
        QVERIFY(waiting(sheet, QStringLiteral("7.5"), QStringLiteral(" 房租 ")));
        const qint64 first = *sheet.flow()->pendingId();
        // An expired order: "返回" still cancels it.
        f.world->money().settle(first, 3);
        QTRY_COMPARE_WITH_TIMEOUT(sheet.pane()->errorText(), QStringLiteral("确认已超时"), 5000);
        sheet.pane()->backButton()->click();
        QVERIFY(!sheet.showsPane());
        // "返回" returns to the form at once and drops the pending id. The cancel request goes out
        // afterwards, which is why it is awaited rather than checked right away.
        QVERIFY(!sheet.flow()->pendingId());
        QCOMPARE(sheet.errorText(), QString());
        QCOMPARE(sheet.amountField()->text(), QStringLiteral("7.5"));
        QCOMPARE(sheet.remarkField()->text(), QStringLiteral(" 房租 "));
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(PaymentFixture::kCancel), 1, 5000);
        QCOMPARE(f.http.requests(PaymentFixture::kCancel).first().param("pendingId"),
                 QString::number(first));
        QVERIFY(f.world->money().payment(first)->cancelRequested);

        // Again: a new order with a fresh poll.
        sheet.confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(sheet.showsPane(), 5000);
        const qint64 second = *sheet.flow()->pendingId();
        QVERIFY(second != first);
        // Waiting for a first poll makes sure "返回" is pressed while polling is active. Cancelling
        // then leaves the demo world's payment at status 2, the status the cancelled row settles
        // with.
        QTRY_VERIFY_WITH_TIMEOUT(f.world->money().payment(second)->polls >= 1, 5000);
        sheet.pane()->backButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.world->money().payment(second)->cancelRequested, 5000);
        QCOMPARE(f.world->money().payment(second)->status, 2);
        const int calls = statusCalls();
        // Other parts of the signed-in store may still talk to the server
        // meanwhile: only the payment's own calls are counted.
        QSignalSpy later(&f.http, &fakezorq::FakeZorq::requestReceived);
        const QDeadlineTimer quiet(150);
        while (!quiet.hasExpired())
            later.wait(int(std::max<qint64>(1, quiet.remainingTime())));
        QCOMPARE(statusCalls(), calls);
    }

    // "取消支付" finishes the dialog synchronously, so finished.count() is checked without waiting.
    // The cancel request reaches the server later.
    void cancelPaymentCancelsAndCloses() {
        auto store = f.signedInWithChat(PaymentFixture::kGroupChat);
        QVERIFY(store);
        SendRedPacketSheet sheet(*store->payments());
        QSignalSpy finished(&sheet, &QDialog::finished);
        sheet.show();
        sheet.amountField()->setText(QStringLiteral("1"));
        sheet.submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(sheet.showsPane(), 5000);
        const qint64 id = *sheet.flow()->pendingId();
        sheet.pane()->cancelButton()->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        QTRY_VERIFY_WITH_TIMEOUT(f.world->money().payment(id)->cancelRequested, 5000);
    }

    // Closing with reject differs from "取消支付": it stops polling but sends no cancel, so the demo
    // world still holds the payment at status 0.
    void closingStopsPollingAndCancelsNothing() {
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        SendTransferSheet sheet(*store->payments());
        QVERIFY(waiting(sheet));
        const qint64 id = *sheet.flow()->pendingId();
        // Waiting for one poll first makes sure polling had really started before the sheet is
        // closed.
        QTRY_VERIFY_WITH_TIMEOUT(statusCalls() >= 1, 5000);
        sheet.reject();
        QVERIFY(!sheet.flow()->polling());
        const int calls = statusCalls();
        // Other parts of the signed-in store may still talk to the server
        // meanwhile: only the payment's own calls are counted.
        QSignalSpy later(&f.http, &fakezorq::FakeZorq::requestReceived);
        const QDeadlineTimer quiet(150);
        while (!quiet.hasExpired())
            later.wait(int(std::max<qint64>(1, quiet.remainingTime())));
        // A status request already on its way when the sheet closed may still
        // arrive; polling itself has stopped (it would ask every 30 ms).
        QVERIFY(statusCalls() <= calls + 1);
        QCOMPARE(f.http.callCount(PaymentFixture::kCancel), 0);
        QCOMPARE(f.world->money().payment(id)->status, 0);
    }

    void anAnswerInFlightWhenBackIsPressedStillCounts() {
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        // Only the first status answer is held back 300 ms. Settling as paid before it arrives
        // makes that delayed first answer the paid one.
        f.http.delayNth(PaymentFixture::kStatus, 1, 300);
        SendTransferSheet sheet(*store->payments());
        QSignalSpy finished(&sheet, &QDialog::finished);
        QVERIFY(waiting(sheet));
        f.world->money().settle(*sheet.flow()->pendingId(), 1);
        QSignalSpy asked(&f.http, &fakezorq::FakeZorq::requestReceived);
        // The first status request has reached the server but its answer is still held, so "返回"
        // below is pressed while that answer is in flight.
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(PaymentFixture::kStatus), 1, 5000);
        sheet.pane()->backButton()->click();
        QVERIFY(!sheet.showsPane());
        // The paid answer arrives after "返回" and still closes the sheet.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    }

    void anAnswerAfterTheSheetClosedTouchesNothing() {
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        // The create answer comes after the sheet is gone.
        f.http.delayNth(PaymentFixture::kCreate, 1, 200);
        // The sheet is allocated on the heap so it can be deleted while the create request is
        // still in flight.
        auto* sheet = new SendTransferSheet(*store->payments());
        sheet->show();
        sheet->amountField()->setText(QStringLiteral("5"));
        sheet->confirmButton()->click();
        // The QPointer nulls itself when the flow object is destroyed. Seeing it null right after
        // delete shows that the flow dies together with the sheet.
        QPointer<PayConfirmFlow> flow = sheet->flow();
        delete sheet;
        QVERIFY(!flow);
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(PaymentFixture::kCreate), 1, 5000);
        // The create answer arrives with no flow left to receive it. No request of any kind
        // follows within 400 ms, and no status poll starts.
        QVERIFY(!QSignalSpy(&f.http, &fakezorq::FakeZorq::requestReceived).wait(400));
        QCOMPARE(f.http.callCount(PaymentFixture::kStatus), 0);

        // A status answer that comes after the sheet closed changes nothing.
        SendTransferSheet closing(*store->payments());
        QVERIFY(waiting(closing));
        // The delay is set after the pane shows, so the first status answer is held 300 ms and the
        // sheet can be closed before it lands.
        f.http.delayNth(PaymentFixture::kStatus, 1, 300);
        f.world->money().settle(*closing.flow()->pendingId(), 4, QStringLiteral("余额不足"));
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(PaymentFixture::kStatus), 1, 5000);
        closing.reject();
        QVERIFY(!QSignalSpy(&f.http, &fakezorq::FakeZorq::requestReceived).wait(500));
        // The late "余额不足" answer sets no error, and the status line keeps the text the pane
        // started with.
        QCOMPARE(closing.flow()->localError(), std::nullopt);
        QCOMPARE(closing.pane()->statusText(), QStringLiteral("已通知手机，请在手机上确认"));
    }

    void theTransferNamesTheChatItPaysInto() {
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        // The create answer is held back 300 ms so that another chat can be opened while the order
        // is still being created.
        f.http.delayNth(PaymentFixture::kCreate, 1, 300);
        SendTransferSheet sheet(*store->payments());
        sheet.show();
        sheet.amountField()->setText(QStringLiteral("5"));
        sheet.confirmButton()->click();
        // Another chat opens while the order is being created.
        QVERIFY(PaymentFixture::select(*store, PaymentFixture::kGroupChat));
        QTRY_VERIFY_WITH_TIMEOUT(sheet.showsPane(), 5000);
        const auto sent = f.http.requests(PaymentFixture::kCreate).first();
        // The create request and the pane both name the private chat the sheet was opened in, not
        // the group chat selected afterwards.
        QCOMPARE(sent.param("toUid"), QStringLiteral("10002"));
        QCOMPARE(sent.param("chatlinkid"), QStringLiteral("101"));
        QCOMPARE(sent.param("displayTarget"), QStringLiteral("李雷"));
        QCOMPARE(sheet.pane()->targetText(), QStringLiteral("李雷"));
    }
};

QTEST_MAIN(TestPayConfirmFlow)
#include "test_pay_confirm_flow.moc"
