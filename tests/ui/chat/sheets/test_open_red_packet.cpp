// Opening a red packet against the demo world: the phases the status, the
// grab and the detail lead to, and what the envelope and the detail show.
#include "models/chat/chat_message.h"
#include "services/store/payment_store.h"
#include "support/payment_fixture.h"
#include "views/chat/sheets/open_red_packet_flow.h"
#include "views/chat/sheets/open_red_packet_sheet.h"
#include "views/chat/sheets/red_packet_claims.h"
#include "views/chat/sheets/red_packet_detail_pane.h"
#include "views/chat/sheets/red_packet_envelope_view.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

// Registering these types lets Reply and Phase serve as QTest data columns.
Q_DECLARE_METATYPE(fakezorq::Reply)
Q_DECLARE_METATYPE(kivo::OpenRedPacketFlow::Phase)

using namespace kivo;
using fakezorq::DemoMoney;
using fakezorq::Reply;
using Phase = OpenRedPacketFlow::Phase;
using test::PaymentFixture;

namespace {

// Each endpoint appears with and without the ".zorq_x" suffix. Tests that override a reply set
// both forms where it matters, so the override applies whichever path the client requests.
const QString kStatus = QStringLiteral("/myzorq/redPacket/redStatus.zorq_x");
const QString kInfo = QStringLiteral("/myzorq/redPacket/redInfo.zorq_x");
const QString kInfoBare = QStringLiteral("/myzorq/redPacket/redInfo");
const QString kGrab = QStringLiteral("/myzorq/redPacket/grabRedpacket.zorq_x");
const QString kGrabBare = QStringLiteral("/myzorq/redPacket/grabRedpacket");
// kLilei is the sender of most packets here. kDemo is the uid the signed-in user has in the demo
// world: a packet sent from it counts as the user's own.
constexpr qint64 kLilei = 10002;
constexpr qint64 kDemo = 10001;

// A red-packet message of `sender` in the private chat.
ChatMessage packetMessage(const QString& serial, qint64 sender = kLilei, qint64 mode = 1) {
    // The payload carries the serial number that ties the message to a packet in the demo world.
    // The mode sets the badge: 1 shows "普通红包" and 2 shows "拼手气红包" in these tests.
    const QJsonObject content{{"serialnumber", serial}, {"text", "发财"}, {"mode", mode}};
    // The payload goes in as compact JSON text under "c". The optional returned by from() is
    // dereferenced directly, so these fields must be enough to build a message.
    return *ChatMessage::from(QJsonObject{
        {"mid", 9001},
        {"uid", sender},
        {"nick", sender == kLilei ? "李雷" : "演示用户"},
        {"chatlinkid", 101},
        {"ct", 12},
        {"c", QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact))}});
}

DemoMoney::Packet packet(const QString& serial, qint64 sender, qint64 total, QList<qint64> shares,
                         qint64 mode = 1) {
    // Builds a demo-world packet whose count always equals the number of shares left. For example,
    // packet("S1", kLilei, 500, {250, 250}) holds two unclaimed shares of 250 fen each out of 500.
    DemoMoney::Packet p;
    p.serial = serial;
    p.sender = sender;
    p.senderNick = sender == kLilei ? QStringLiteral("李雷") : QStringLiteral("演示用户");
    p.mode = mode;
    p.chatmode = 2;
    p.totalFen = total;
    p.count = shares.size();
    p.remark = QStringLiteral("发财");
    p.shares = std::move(shares);
    return p;
}

} // namespace

class TestOpenRedPacket : public QObject {
    Q_OBJECT
    PaymentFixture f;

    static bool settled(OpenRedPacketSheet& sheet) {
        // Waits up to five seconds for the flow to leave `loading`. It returns false on a timeout,
        // so the caller's QVERIFY fails rather than checking a half-loaded sheet.
        return QTest::qWaitFor([&] { return sheet.flow()->phase() != Phase::loading; }, 5000);
    }

    // Counts every recorded request under the red-packet prefix, whatever the endpoint. The close
    // test uses it to bound all packet traffic at once.
    int packetRequests() const {
        int count = 0;
        for (const auto& request : f.http.requests())
            if (request.path.startsWith("/myzorq/redPacket/")) ++count;
        return count;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    // Resets replies, delays and packets before each test so no override leaks into the next one.
    void init() { f.reset(); }

    // Every way out of `loading`.
    void fromTheStatus_data() {
        QTest::addColumn<Reply>("status"); // the status answer
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QString>("shown"); // the amount or the status line
        QTest::addColumn<QString>("footer");
        // When the status request fails, the sheet does not fail. It falls back to a sealed
        // envelope that can still be opened.
        QTest::newRow("the status fails") << Reply::raw(500, "x") << Phase::sealed << ""
                                          << "超过 24 小时未领取将退回";
        QTest::newRow("open") << Reply::success(QJsonObject{{"redstatus", "SEND"}}) << Phase::sealed
                              << ""
                              << "超过 24 小时未领取将退回";
        // The openflag of 2 wins over a SUCCESS grab status that carries an amount. The flow
        // reports the wallet message instead of the earlier share.
        QTest::newRow("wallet beats an earlier share")
            << Reply::success(
                   QJsonObject{{"openflag", 2}, {"grabstatus", "SUCCESS"}, {"grabamount", 250}})
            << Phase::failed << "请先开通钱包后再领取"
            << "";
        // Status words match without regard to case, and a string amount is accepted. 250 fen is
        // shown as "2.50".
        QTest::newRow("already received, lower case")
            << Reply::success(QJsonObject{{"grabstatus", "success"}, {"grabamount", "250"}})
            << Phase::alreadyGot << "2.50"
            << "普通红包";
        QTest::newRow("expired, lower case")
            << Reply::success(QJsonObject{{"redstatus", "timeout"}}) << Phase::expired
            << "红包已过期"
            << "超过 24 小时未领取已退回";
        // This row uses the key "redStatus" with a capital S and the value "Success". The flow
        // still reads it and reaches `empty`.
        QTest::newRow("all taken") << Reply::success(QJsonObject{{"redStatus", "Success"}})
                                   << Phase::empty << "手慢了，红包派完了"
                                   << "";
    }
    // The same status reply is installed on both the suffixed and the bare path. Only the status
    // answer decides the resulting phase.
    void fromTheStatus() {
        QFETCH(Reply, status);
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        f.world->money().addPacket(packet(QStringLiteral("S1"), kLilei, 500, {250, 250}));
        for (const QString& path : {kStatus, QStringLiteral("/myzorq/redPacket/redStatus")})
            f.http.setReply(path, status);
        OpenRedPacketSheet sheet(*store->payments(), packetMessage(QStringLiteral("S1")));
        sheet.show();
        QVERIFY(settled(sheet));
        // QTEST compares against the "phase" column directly. The column is fetched again next,
        // only to choose between the amount and the status line.
        QTEST(sheet.flow()->phase(), "phase");
        QFETCH(Phase, phase);
        const QString shown = phase == Phase::alreadyGot ? sheet.envelope()->amountShown()
                                                         : sheet.envelope()->statusShown();
        QTEST(shown, "shown");
        QTEST(sheet.envelope()->footerShown(), "footer");
        // The badge and the title do not depend on the status: mode 1 and the sender's nick are
        // fixed for every row.
        QCOMPARE(sheet.envelope()->badgeShown(), QStringLiteral("普通红包"));
        QCOMPARE(sheet.envelope()->titleShown(), QStringLiteral("李雷 的红包"));
        QCOMPARE(sheet.size(), QSize(380, 540));
    }

    void theGrab_data() {
        QTest::addColumn<Reply>("grab");
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QString>("shown");
        // A grab of 1 fen is shown as "0.01".
        QTest::newRow("won") << Reply::success(QJsonObject{{"amount", 1}}) << Phase::opened
                             << "0.01";
        QTest::newRow("all taken") << Reply::failure(QStringLiteral("手慢了，红包已被抢完"))
                                   << Phase::empty << "手慢了，红包派完了";
        QTest::newRow("expired") << Reply::failure(QStringLiteral("红包已过期")) << Phase::expired
                                 << "红包已过期";
        // With no amount in the failure, the `alreadyGot` amount shows as "0.00".
        QTest::newRow("already taken keeps the amount")
            << Reply::failure(QStringLiteral("你已经领取过该红包")) << Phase::alreadyGot << "0.00";
        // This text contains both a timeout word and an already-received word. The timeout match
        // is checked first, so the result is `expired`.
        QTest::newRow("time words come first")
            << Reply::failure(QStringLiteral("请求超时，可能已领")) << Phase::expired
            << "红包已过期";
        // An unknown failure text is shown as it is. Because labels use plain text (see
        // everyControlHasAName), the markup appears literally.
        QTest::newRow("other failure shows its text")
            << Reply::failure(QStringLiteral("系统繁忙 <b>稍后</b>")) << Phase::failed
            << "系统繁忙 <b>稍后</b>";
    }
    void theGrab() {
        QFETCH(Reply, grab);
        QFETCH(Phase, phase);
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        f.world->money().addPacket(packet(QStringLiteral("G1"), kLilei, 300, {100, 100, 100}));
        f.http.setReply(kGrab, grab);
        f.http.setReply(kGrabBare, grab);
        OpenRedPacketSheet sheet(*store->payments(), packetMessage(QStringLiteral("G1")));
        // A minimum spin of zero lets the phase change as soon as the grab answer arrives, so only
        // the reply decides timing here.
        sheet.flow()->setMinimumSpin(std::chrono::milliseconds(0));
        sheet.show();
        QVERIFY(settled(sheet));
        QCOMPARE(sheet.flow()->phase(), Phase::sealed);
        QVERIFY(sheet.envelope()->coin()->isVisible());
        sheet.envelope()->coin()->click();
        QCOMPARE(sheet.flow()->phase(), Phase::opening);
        QCOMPARE(sheet.envelope()->footerShown(), QStringLiteral("正在拆开…"));
        QVERIFY(sheet.envelope()->coin()->spinning());
        // The coin stays disabled while it spins, so a second press cannot send another grab.
        QVERIFY(!sheet.envelope()->coin()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(sheet.flow()->phase() != Phase::opening, 5000);
        QCOMPARE(sheet.flow()->phase(), phase);
        QVERIFY(!sheet.envelope()->coin()->spinning());
        const bool amount = phase == Phase::opened || phase == Phase::alreadyGot;
        QTEST(amount ? sheet.envelope()->amountShown() : sheet.envelope()->statusShown(), "shown");
        // On a win, the detail loads quietly. detailLoading stays false, the detail arrives later,
        // and the footer then shows the badge text.
        if (phase == Phase::opened) {
            // The detail is fetched in the background, without a spinner.
            QVERIFY(!sheet.flow()->detailLoading());
            QTRY_VERIFY_WITH_TIMEOUT(sheet.flow()->detail().has_value(), 5000);
            QCOMPARE(sheet.envelope()->footerShown(), QStringLiteral("普通红包"));
        }
    }

    void aQuickGrabStillSpinsItsMinimum() {
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        f.world->money().addPacket(packet(QStringLiteral("Q1"), kLilei, 100, {100}));
        OpenRedPacketSheet sheet(*store->payments(), packetMessage(QStringLiteral("Q1")));
        // A clock that stands still: no time has passed since the press.
        sheet.flow()->setClock([] { return qint64(1000); });
        sheet.flow()->setMinimumSpin(std::chrono::milliseconds(400));
        sheet.show();
        QVERIFY(settled(sheet));
        sheet.envelope()->coin()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kGrab), 1, 5000);
        // The grab has reached the fake server and consumed the only share, so the answer exists
        // before the phase changes.
        QVERIFY(f.world->money().packet(QStringLiteral("Q1"))->shares.isEmpty());
        // The answer is in, but the coin keeps spinning for its minimum.
        QVERIFY(!QSignalSpy(sheet.flow(), &OpenRedPacketFlow::changed).wait(150));
        QCOMPARE(sheet.flow()->phase(), Phase::opening);
        QTRY_COMPARE_WITH_TIMEOUT(sheet.flow()->phase(), Phase::opened, 5000);
        // The single share of 100 fen is shown as "1.00".
        QCOMPARE(sheet.envelope()->amountShown(), QStringLiteral("1.00"));
    }

    // The amount fades in inside the card, which has a fade of its own: once
    // both are over, the amount is on the screen and not only in the label.
    void theOpenedAmountIsPainted() {
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        f.world->money().addPacket(packet(QStringLiteral("P1"), kLilei, 888, {888}));
        OpenRedPacketSheet sheet(*store->payments(), packetMessage(QStringLiteral("P1")));
        sheet.flow()->setMinimumSpin(std::chrono::milliseconds(0));
        sheet.show();
        QVERIFY(settled(sheet));
        sheet.envelope()->coin()->click();
        QTRY_COMPARE_WITH_TIMEOUT(sheet.flow()->phase(), Phase::opened, 5000);
        QLabel* amount = nullptr;
        // The amount label is found by its text: 888 fen becomes "8.88".
        for (QLabel* label : sheet.findChildren<QLabel*>())
            if (label->text() == QStringLiteral("8.88")) amount = label;
        QVERIFY(amount);
        QVERIFY(amount->isVisibleTo(&sheet));
        // White figures on the red card.
        const auto whitePixels = [&] {
            // grab() returns an image in device pixels, while widget geometry is in logical
            // pixels. That is why the label's rect is scaled by the image's ratio.
            const QImage shot = sheet.grab().toImage();
            const qreal ratio = shot.devicePixelRatio();
            const QRect area(amount->mapTo(&sheet, QPoint(0, 0)) * ratio, amount->size() * ratio);
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor pixel = shot.pixelColor(x, y);
                    // A pixel counts as white only if all three channels exceed 235. Red card
                    // pixels and fading, blended pixels fall below that.
                    if (pixel.red() > 235 && pixel.green() > 235 && pixel.blue() > 235) ++count;
                }
            return count;
        };
        // The fades are animated, so this retries for up to three seconds. More than 20 white
        // pixels means the figures have actually been painted.
        QTRY_VERIFY_WITH_TIMEOUT(whitePixels() > 20, 3000);
    }

    void theAmountComesFromTheUsersOwnClaim() {
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        // A mode-2 packet that two users have already claimed from: 10003 took 120 fen and the
        // signed-in user took 80 fen.
        DemoMoney::Packet p = packet(QStringLiteral("A1"), kLilei, 300, {100}, 2);
        p.claims = {{10003, QStringLiteral("韩梅梅"), 120, QString()},
                    {kDemo, QStringLiteral("演示用户"), 80, QStringLiteral("t")}};
        f.world->money().addPacket(p);
        // An earlier share whose amount the status leaves out.
        f.http.setReply(kStatus, Reply::success(QJsonObject{{"grabstatus", "SUCCESS"}}));
        OpenRedPacketSheet sheet(*store->payments(),
                                 packetMessage(QStringLiteral("A1"), kLilei, 2));
        sheet.show();
        QVERIFY(settled(sheet));
        QCOMPARE(sheet.flow()->phase(), Phase::alreadyGot);
        // Only the user's own claim of 80 fen, shown as "0.80", may be displayed, not 10003's 120.
        // The check retries because the amount arrives after the phase does.
        QTRY_COMPARE_WITH_TIMEOUT(sheet.envelope()->amountShown(), QStringLiteral("0.80"), 5000);
        QCOMPARE(sheet.envelope()->badgeShown(), QStringLiteral("拼手气红包"));
    }

    void theUsersOwnPacketOpensOnTheDetail() {
        auto store = f.signedInWithChat(PaymentFixture::kGroupChat);
        QVERIFY(store);
        // seedMoney puts the predefined packets, including the user's own kOwnPacket, into the
        // demo world.
        f.world->seedMoney();
        OpenRedPacketSheet sheet(
            *store->payments(),
            packetMessage(QString::fromLatin1(fakezorq::DemoWorld::kOwnPacket), kDemo));
        sheet.show();
        // A packet the signed-in user sent opens straight on the detail. The status endpoint is
        // never called, as the zero count below confirms.
        QTRY_COMPARE_WITH_TIMEOUT(sheet.flow()->phase(), Phase::detail, 5000);
        QVERIFY(sheet.showsDetail());
        QCOMPARE(sheet.targetSize(), QSize(420, 620));
        // targetSize is fixed at once. The widget's own size reaches 420×620 only after the resize
        // runs, hence the retrying comparison.
        QTRY_COMPARE_WITH_TIMEOUT(sheet.size(), QSize(420, 620), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.flow()->detailLoading(), 5000);
        QCOMPARE(f.http.callCount(kStatus), 0);
        RedPacketDetailPane* pane = sheet.detailPane();
        QCOMPARE(pane->middle(), RedPacketDetailPane::Middle::content);
        QCOMPARE(pane->kindShown(), QStringLiteral("普通红包"));
        QCOMPARE(pane->totalShown(), QStringLiteral("¥3.00"));
        // The summary is built from one claim out of three and 1.00 out of 3.00 yuan. The total
        // shown above, "¥3.00", comes from the same packet.
        QCOMPARE(pane->summaryShown(), QStringLiteral("已领取 1/3 个，共 1.00/3.00 元"));
        QCOMPARE(pane->titleShown(), QStringLiteral("演示用户发出的红包"));
        QCOMPARE(pane->claimsModel()->rowCount(), 1);
        // One claim: no separator under it.
        QVERIFY(pane->claimsModel()->index(0).data(RedPacketClaimModel::IsLastRole).toBool());
        QCOMPARE(pane->claimsModel()->index(0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("李雷 1.00元"));

        // Back from a detail that was entered first lands on `sealed`. That is also the recorded
        // returnPhase. The coin is hidden, and the detail entry button is shown in its place.
        pane->backButton()->click();
        QCOMPARE(sheet.flow()->phase(), Phase::sealed);
        QCOMPARE(sheet.flow()->returnPhase(), Phase::sealed);
        QVERIFY(!sheet.envelope()->coin()->isVisible());
        QVERIFY(sheet.envelope()->visibleEntryButton());
        QCOMPARE(sheet.envelope()->visibleEntryButton()->text(), QStringLiteral("查看领取详情"));
        // This footer is the same text footerText gives for `sealed` with the first flag set.
        QCOMPARE(sheet.envelope()->footerShown(), QStringLiteral("可查看领取进度"));
    }

    void withNobodySignedInEveryPacketIsSomeoneElses() {
        // The store is built without signing in, so there is no user for the packet to belong to.
        auto store = f.makeStore();
        OpenRedPacketSheet sheet(*store->payments(), packetMessage(QStringLiteral("N1"), kDemo));
        // Even with kDemo as sender, the packet is not the user's own. The flow takes the usual
        // path and asks for the status once.
        QVERIFY(!sheet.flow()->isMine());
        sheet.show();
        QVERIFY(settled(sheet));
        QVERIFY(sheet.flow()->phase() != Phase::detail);
        QCOMPARE(f.http.callCount(kStatus), 1);
    }

    void aPacketWithoutItsPayloadFails_data() {
        QTest::addColumn<QString>("content");
        // One row's content is not JSON at all. The other is JSON but has no serial number.
        QTest::newRow("not JSON") << QStringLiteral("红包");
        QTest::newRow("no serial number") << QStringLiteral("{\"text\": \"x\"}");
    }
    void aPacketWithoutItsPayloadFails() {
        QFETCH(QString, content);
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        const ChatMessage message = *ChatMessage::from(
            QJsonObject{{"mid", 1}, {"uid", kLilei}, {"ct", 12}, {"c", content}});
        OpenRedPacketSheet sheet(*store->payments(), message);
        sheet.show();
        // The failure is decided at once, without waiting for `loading`, and no status request is
        // made.
        QCOMPARE(sheet.flow()->phase(), Phase::failed);
        QCOMPARE(sheet.envelope()->statusShown(), QStringLiteral("红包信息无效"));
        QCOMPARE(sheet.envelope()->footerShown(), QString());
        QCOMPARE(sheet.envelope()->badgeShown(), QStringLiteral("普通红包"));
        // The message has no nick, so the title uses the generic friend text in place of a name.
        QCOMPARE(sheet.envelope()->titleShown(), QStringLiteral("好友 的红包"));
        QCOMPARE(f.http.callCount(kStatus), 0);
    }

    void theDetailFailsAndBackReturns() {
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        // The status reports TIMEOUT, which puts the envelope in `expired` with the detail entry
        // still available.
        f.http.setReply(kStatus, Reply::success(QJsonObject{{"redstatus", "TIMEOUT"}}));
        f.http.setReply(kInfo, Reply::raw(500, "x"));
        // The two detail paths fail with different codes. The error finally shown tells which
        // answer the pane reports: 503 from the bare path, not 500.
        f.http.setReply(kInfoBare, Reply::raw(503, "y"));
        // Delaying the first suffixed detail request by 200 ms keeps detailLoading true long
        // enough to see the spinner.
        f.http.delayNth(kInfo, 1, 200);
        OpenRedPacketSheet sheet(*store->payments(), packetMessage(QStringLiteral("D1")));
        sheet.show();
        QVERIFY(settled(sheet));
        QCOMPARE(sheet.flow()->phase(), Phase::expired);
        sheet.envelope()->visibleEntryButton()->click();
        QCOMPARE(sheet.flow()->phase(), Phase::detail);
        QVERIFY(sheet.flow()->detailLoading());
        // While the detail loads, the entry button must be hidden, disabled or covered by the
        // detail pane, so a second press cannot start another fetch.
        QVERIFY(!sheet.envelope()->visibleEntryButton() ||
                !sheet.envelope()->visibleEntryButton()->isEnabled() || sheet.showsDetail());
        QCOMPARE(sheet.detailPane()->middle(), RedPacketDetailPane::Middle::spinner);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.flow()->detailLoading(), 5000);
        QCOMPARE(sheet.detailPane()->errorShown(), QStringLiteral("HTTP 503"));
        // After a failed detail, the middle of the pane is empty and only the error text remains.
        QCOMPARE(sheet.detailPane()->middle(), RedPacketDetailPane::Middle::nothing);
        sheet.detailPane()->backButton()->click();
        // Back returns to the phase the detail was opened from, here `expired`, not to `sealed`.
        QCOMPARE(sheet.flow()->phase(), Phase::expired);
        QCOMPARE(sheet.flow()->returnPhase(), Phase::expired);
    }

    void theDetailOfASeededPacket() {
        auto store = f.signedInWithChat(PaymentFixture::kGroupChat);
        QVERIFY(store);
        f.world->seedMoney();
        OpenRedPacketSheet sheet(
            *store->payments(),
            packetMessage(QString::fromLatin1(fakezorq::DemoWorld::kLuckyGroupPacket), kLilei, 2));
        sheet.show();
        QVERIFY(settled(sheet));
        QCOMPARE(sheet.flow()->phase(), Phase::sealed);
        sheet.envelope()->coin()->click();
        QTRY_COMPARE_WITH_TIMEOUT(sheet.flow()->phase(), Phase::opened, 5000);
        QVERIFY(sheet.envelope()->visibleEntryButton());
        sheet.envelope()->visibleEntryButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.flow()->detailLoading(), 5000);
        RedPacketDetailPane* pane = sheet.detailPane();
        QCOMPARE(pane->kindShown(), QStringLiteral("拼手气红包"));
        // The seeded claims plus the user's fresh grab make four rows. IsLastRole is false on the
        // first and true only on the fourth.
        QCOMPARE(pane->claimsModel()->rowCount(), 4);
        QVERIFY(!pane->claimsModel()->index(0).data(RedPacketClaimModel::IsLastRole).toBool());
        QVERIFY(pane->claimsModel()->index(3).data(RedPacketClaimModel::IsLastRole).toBool());
        // The grab just made is appended after the seeded claims, so the user's claim is last.
        QCOMPARE(pane->claimsModel()->claims().last().uid, kDemo);
        QCOMPARE(pane->errorShown(), QString());
        // Both close controls end the sheet without changing the phase.
        QSignalSpy finished(&sheet, &QDialog::finished);
        pane->bottomCloseButton()->click();
        // The bottom close button finishes the dialog exactly once and leaves the phase at
        // `detail`.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(sheet.flow()->phase(), Phase::detail);
    }

    void noClaimsShowTheEmptyState() {
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        // A single share of 100000 fen that nobody has claimed. Its total shows as "¥1000.00".
        f.world->money().addPacket(packet(QStringLiteral("E1"), kLilei, 100000, {100000}));
        OpenRedPacketSheet sheet(*store->payments(), packetMessage(QStringLiteral("E1")));
        sheet.show();
        QVERIFY(settled(sheet));
        // openDetail is called directly on the flow, with no entry button involved. Its returned
        // task is held in a variable that goes unused.
        [[maybe_unused]] auto task = sheet.flow()->openDetail();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.flow()->detailLoading(), 5000);
        QVERIFY(sheet.detailPane()->emptyStateShown());
        QCOMPARE(sheet.detailPane()->totalShown(), QStringLiteral("¥1000.00"));
    }

    void resultsAfterTheSheetClosedAreDropped() {
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        f.world->money().addPacket(packet(QStringLiteral("C1"), kLilei, 200, {100, 100}));
        // The sheet is allocated on the heap so it can be deleted while requests are still
        // pending.
        auto* sheet =
            new OpenRedPacketSheet(*store->payments(), packetMessage(QStringLiteral("C1")));
        sheet->flow()->setMinimumSpin(std::chrono::milliseconds(0));
        sheet->show();
        QVERIFY(settled(*sheet));
        // Delaying the first grab by 200 ms keeps it in flight when the sheet is deleted just
        // below.
        f.http.delayNth(kGrab, 1, 200);
        sheet->envelope()->coin()->click();
        [[maybe_unused]] auto detail = sheet->flow()->openDetail();
        QPointer<OpenRedPacketFlow> flow = sheet->flow();
        delete sheet;
        // The flow is owned by the sheet and goes away with it. The QPointer confirms nothing of
        // it survives to handle late answers.
        QVERIFY(!flow);
        // The grab still runs to its end on the server.
        QTRY_VERIFY_WITH_TIMEOUT(f.world->money().packet(QStringLiteral("C1"))->claims.size() == 1,
                                 5000);
        // Nothing more of the packet is asked for: the status, the grab and the
        // detail asked for before the close (which may still be on its way), each
        // once. Other parts of the signed-in store may still talk meanwhile.
        QSignalSpy later(&f.http, &fakezorq::FakeZorq::requestReceived);
        const QDeadlineTimer quiet(300);
        // QSignalSpy::wait returns as soon as any request arrives, so the loop waits again until
        // the 300 ms deadline has passed. The floor of 1 avoids calling wait with zero.
        while (!quiet.hasExpired())
            later.wait(int(std::max<qint64>(1, quiet.remainingTime())));
        // At most three packet requests in total: the status, the single grab and at most one
        // detail request. Nothing is retried after the close.
        QCOMPARE(f.http.callCount(kGrab), 1);
        QVERIFY(f.http.callCount(kInfo) <= 1);
        QVERIFY(packetRequests() <= 3);
    }

    void everyControlHasAName() {
        auto store = f.signedInWithChat(PaymentFixture::kPrivateChat);
        QVERIFY(store);
        OpenRedPacketSheet sheet(*store->payments(), packetMessage(QStringLiteral("X")));
        for (QAbstractButton* button : sheet.findChildren<QAbstractButton*>())
            QVERIFY(!button->accessibleName().isEmpty());
        for (QLabel* label : sheet.findChildren<QLabel*>())
            QVERIFY(label->textFormat() == Qt::PlainText || label->text().isEmpty());
        QCOMPARE(sheet.envelope()->coin()->accessibleName(), QStringLiteral("開"));
    }

    void footerAndBadgeTexts() {
        using E = RedPacketEnvelopeView;
        // footerText takes a phase and two flags. For `sealed`, the first flag chosen gives the
        // progress text and the second gives the refund notice.
        QCOMPARE(E::footerText(Phase::sealed, true, false), QStringLiteral("可查看领取进度"));
        QCOMPARE(E::footerText(Phase::sealed, false, true),
                 QStringLiteral("超过 24 小时未领取将退回"));
        QCOMPARE(E::footerText(Phase::opening, false, false), QStringLiteral("正在拆开…"));
        QCOMPARE(E::footerText(Phase::opened, false, true), QStringLiteral("拼手气红包"));
        QCOMPARE(E::footerText(Phase::alreadyGot, false, false), QStringLiteral("普通红包"));
        QCOMPARE(E::footerText(Phase::expired, false, false),
                 QStringLiteral("超过 24 小时未领取已退回"));
        // These four phases have no footer whatever the flags.
        for (Phase none : {Phase::loading, Phase::empty, Phase::failed, Phase::detail})
            QCOMPARE(E::footerText(none, false, false), QString());
        // QCOMPARE on qreal compares with a tolerance. The opacity is 0.70 while opening and 0.55
        // while sealed.
        QCOMPARE(E::footerOpacity(Phase::opening), 0.70);
        QCOMPARE(E::footerOpacity(Phase::sealed), 0.55);
    }
};

QTEST_MAIN(TestOpenRedPacket)
#include "test_open_red_packet.moc"
