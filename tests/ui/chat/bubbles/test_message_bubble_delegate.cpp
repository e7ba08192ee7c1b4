// The rows' painter over a hand-filled model and context: no store, no
// server. What the context says decides the side, the receipt, the check
// mark, the translation and the failed mark, and a change of it is seen at
// once.

#include "services/media/voice_player.h"
#include "services/store/lists/message_list_model.h"
#include "support/fixed_message_list_context.h"
#include "views/chat/bubbles/message_bubble_delegate.h"

#include <QTest>

using namespace kivo;

namespace {

// kMe is the id that me() signs in with, so only messages from it count as the user's own. kPeer
// is any other sender.
constexpr qint64 kMe = 7001;
constexpr qint64 kPeer = 7002;
// Rows are laid out at this width. A bubble whose centre lies past kRowWidth / 2, which is 320,
// counts as being on the right.
constexpr int kRowWidth = 640;

// Builds a message with a fixed time and readcount. The nick follows the sender, so it matches the
// user from me() only when the sender is kMe.
ChatMessage textFrom(qint64 sender, qint64 mid, const QString& text) {
    ChatMessage message;
    message.mid = mid;
    message.ct = 1;
    message.c = text;
    message.uid = sender;
    message.nick = sender == kMe ? QStringLiteral("我自己") : QStringLiteral("对方");
    message.t = QStringLiteral("2026-12-01 10:00:00");
    message.readcount = 2;
    return message;
}

// The context's user. Only its id and nick are set.
User me() {
    User user;
    user.id = kMe;
    user.nick = QStringLiteral("我自己");
    return user;
}

} // namespace

class TestMessageBubbleDelegate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row sets the sender, the group, selecting and translated flags, and the row's failed
    // flag, then gives the expected side and receipt kind. A receipt appears only on the user's
    // own messages: Unread in a private chat, ReadCount in a group.
    void theContextDecidesTheRow_data() {
        QTest::addColumn<qint64>("sender");
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("selecting");
        QTest::addColumn<bool>("translated");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("onTheRight");
        QTest::addColumn<int>("receipt");

        // The enum is stored as int so the column can hold it. The test casts the layout's kind
        // back the same way before comparing.
        const int none = int(BubbleRules::ReceiptKind::None);
        const int unread = int(BubbleRules::ReceiptKind::Unread);
        const int readCount = int(BubbleRules::ReceiptKind::ReadCount);
        // clang-format off
        QTest::newRow("mine, private")   << kMe   << false << false << false << false << true  << unread;
        QTest::newRow("theirs, private") << kPeer << false << false << false << false << false << none;
        QTest::newRow("theirs, group")   << kPeer << true  << false << false << false << false << none;
        QTest::newRow("mine, group")     << kMe   << true  << false << false << false << true  << readCount;
        QTest::newRow("selecting")       << kPeer << false << true  << false << false << false << none;
        QTest::newRow("translated")      << kPeer << false << false << true  << false << false << none;
        // A failed send keeps the right side and the Unread receipt. Only the failed mark is
        // added.
        QTest::newRow("mine, not sent")  << kMe   << false << false << false << true  << true  << unread;
        // clang-format on
    }

    void theContextDecidesTheRow() {
        QFETCH(qint64, sender);
        QFETCH(bool, group);
        QFETCH(bool, selecting);
        QFETCH(bool, translated);
        QFETCH(bool, failed);
        QFETCH(bool, onTheRight);
        QFETCH(int, receipt);

        MessageListModel model;
        MessageRow row =
            MessageRow::make(textFrom(sender, 1, QStringLiteral("你好")), QStringLiteral("我自己"));
        row.sendFailed = failed;
        // rowId is read before the row is moved into the model, because the translation below is
        // keyed by it.
        const QString rowId = row.rowId;
        model.append(std::move(row));

        test::FixedMessageListContext context;
        context.user = me();
        context.group = group;
        context.selecting = selecting;
        // A translation shows only when the context holds text under this exact rowId.
        if (translated) context.translated.insert(rowId, QStringLiteral("Hello"));
        VoicePlayer player([] { return std::unique_ptr<AudioClipPlayer>(); }); // never plays here
        MessageBubbleDelegate delegate(model, context, player);

        // Row 0 is the only row in the model. The result is checked for being set before any
        // member is read.
        const auto layout = delegate.layoutFor(0, kRowWidth);
        QVERIFY(layout);
        // The side is judged by the bubble's centre. At 640 wide, a centre x above 320 means
        // right.
        QCOMPARE(layout->bubble.center().x() > kRowWidth / 2, onTheRight);
        QCOMPARE(int(layout->receipt.kind), receipt);
        QCOMPARE(bool(layout->nick.layout), !onTheRight); // a nick over others' messages only
        // The check area is non-empty only while selecting.
        QCOMPARE(!layout->check.isEmpty(), selecting);
        QCOMPARE(!layout->translation.isEmpty(), translated);
        QCOMPARE(layout->failedMark.has_value(), failed);
    }

    // The same context object is changed in place after a layout exists. The delegate must notice
    // this on its own, without being told to drop its cached layout.
    void aChangeOfTheContextIsSeenWithoutDroppingTheCache() {
        MessageListModel model;
        model.append(MessageRow::make(textFrom(kMe, 1, QStringLiteral("在吗")), std::nullopt));
        test::FixedMessageListContext context;
        context.user = me();
        VoicePlayer player([] { return std::unique_ptr<AudioClipPlayer>(); }); // never plays here
        MessageBubbleDelegate delegate(model, context, player);

        const auto before = delegate.layoutFor(0, kRowWidth);
        QVERIFY(before && before->check.isEmpty());
        QCOMPARE(before->receipt.kind, BubbleRules::ReceiptKind::Unread);
        QCOMPARE(delegate.layoutFor(0, kRowWidth), before); // kept while nothing changed

        // Two flags change at once. The next layout must show both the check and the group
        // receipt.
        context.selecting = true;
        context.group = true;
        const auto after = delegate.layoutFor(0, kRowWidth);
        // Inequality shows that a new layout was built rather than the kept one being returned.
        QVERIFY(after != before);
        QVERIFY(!after->check.isEmpty());
        QCOMPARE(after->receipt.kind, BubbleRules::ReceiptKind::ReadCount);
        QVERIFY(after->bubble.center().x() > kRowWidth / 2);

        // Signed in as someone else: the same message moves to the left.
        User other;
        other.id = kPeer;
        context.user = other;
        const auto theirs = delegate.layoutFor(0, kRowWidth);
        QVERIFY(theirs->bubble.center().x() < kRowWidth / 2);
        // Once the sender is no longer the user, no receipt is shown, as in the "theirs" rows
        // above.
        QCOMPARE(theirs->receipt.kind, BubbleRules::ReceiptKind::None);
    }
};

// QTEST_MAIN runs every private slot. Each _data slot feeds its rows into the test of the same
// name.
QTEST_MAIN(TestMessageBubbleDelegate)
#include "test_message_bubble_delegate.moc"
