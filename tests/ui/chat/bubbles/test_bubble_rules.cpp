// The per-message decisions of a bubble row: menu items by kind and sender,
// receipts, ownership, frames, burn marks and emoji replacement.

#include "config/emoji_catalog.h"
#include "views/chat/bubbles/bubble_rules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace kivo;
using BubbleRules::MenuItem;
using BubbleRules::ReceiptKind;

// Registers the list of menu items as a metatype so that it can be a QTest data column and can be
// compared with QCOMPARE.
Q_DECLARE_METATYPE(QList<kivo::BubbleRules::MenuItem>)

namespace {

// Builds a message whose sender uid is 10001, the same id that isMine signs in with. When withMid
// is false, mid stays empty, and the rows treat that as a message the server has not yet
// confirmed.
ChatMessage message(std::optional<qint64> ct, const QString& c, bool withMid = true) {
    ChatMessage m;
    if (withMid) m.mid = 77;
    m.ct = ct;
    m.c = c;
    m.uid = 10001;
    m.t = QStringLiteral("2024-05-01 09:00:00");
    return m;
}

// Serializes an object to compact JSON text, which is the form the content field c holds in these
// rows.
QString json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A group relay payload with a non-empty relayid. Rows place it in messages of different kinds to
// check that only text-like kinds treat it as a relay.
const QString kRelay = json({{"groupRelay", true}, {"relayid", "r1"}, {"title", "报名"}});
const QString kSticker = json({{"url", "/emj/a.gif"}, {"width", 80}, {"height", 80}});

} // namespace

class TestBubbleRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the kind, the content, whether the viewer sent the message, whether it has a
    // mid, and the exact menu. QCOMPARE on the list checks the order of the items as well as which
    // items appear.
    void menuItems_data() {
        QTest::addColumn<std::optional<qint64>>("ct");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("mine");
        QTest::addColumn<bool>("withMid");
        QTest::addColumn<QList<MenuItem>>("items");
        using M = MenuItem;
        QTest::newRow("own text") << std::optional<qint64>(1) << "你好" << true << true
                                  << QList<M>{M::Copy,      M::Quote,    M::Forward, M::Collect,
                                              M::Translate, M::Withdraw, M::Delete};
        // Withdraw appears only on the viewer's own messages. The rest of the text menu stays the
        // same for someone else's text.
        QTest::newRow("other's text: no recall")
            << std::optional<qint64>(1) << "你好" << false << true
            << QList<M>{M::Copy, M::Quote, M::Forward, M::Collect, M::Translate, M::Delete};
        // A missing ct and an unknown ct such as 42 both get the full text menu, so text is the
        // fallback kind.
        QTest::newRow("no ct counts as text")
            << std::optional<qint64>() << "你好" << false << true
            << QList<M>{M::Copy, M::Quote, M::Forward, M::Collect, M::Translate, M::Delete};
        QTest::newRow("unknown ct counts as text")
            << std::optional<qint64>(42) << "你好" << false << true
            << QList<M>{M::Copy, M::Quote, M::Forward, M::Collect, M::Translate, M::Delete};
        QTest::newRow("relay in a text keeps translate and collect")
            << std::optional<qint64>(1) << kRelay << false << true
            << QList<M>{M::Copy, M::Quote, M::Forward, M::Collect, M::Translate, M::Delete};
        // A link drops Translate and Collect. An own voice message drops Forward and Collect but
        // keeps Withdraw.
        QTest::newRow("link: no translate, no collect")
            << std::optional<qint64>(2) << "https://a.example" << false << true
            << QList<M>{M::Copy, M::Quote, M::Forward, M::Delete};
        QTest::newRow("voice: no forward, no collect")
            << std::optional<qint64>(4) << json({{"url", "/v.m4a"}}) << true << true
            << QList<M>{M::Copy, M::Quote, M::Withdraw, M::Delete};
        QTest::newRow("image collects")
            << std::optional<qint64>(6) << json({{"url", "/a.jpg"}}) << false << true
            << QList<M>{M::Copy, M::Quote, M::Forward, M::Collect, M::Delete};
        // A sticker swaps Collect for CollectEmotion instead of offering both.
        QTest::newRow("sticker collects as sticker")
            << std::optional<qint64>(15) << kSticker << false << true
            << QList<M>{M::Copy, M::Quote, M::Forward, M::CollectEmotion, M::Delete};
        // Even the viewer's own call record offers no Withdraw, so recall depends on the kind as
        // well as the sender.
        QTest::newRow("own call record: no recall")
            << std::optional<qint64>(10) << json({{"duration", 3}}) << true << true
            << QList<M>{M::Copy, M::Quote, M::Delete};
        QTest::newRow("red packet: no forward")
            << std::optional<qint64>(12) << json({{"id", 1}}) << false << true
            << QList<M>{M::Copy, M::Quote, M::Delete};
        // Without a mid, an own text loses Forward, Withdraw and Delete. Copy, Quote, Collect and
        // Translate remain.
        QTest::newRow("unconfirmed own text: copy, quote, collect, translate")
            << std::optional<qint64>(1) << "你好" << true << false
            << QList<M>{M::Copy, M::Quote, M::Collect, M::Translate};
    }
    void menuItems() {
        QFETCH(std::optional<qint64>, ct);
        QFETCH(QString, content);
        QFETCH(bool, mine);
        QFETCH(bool, withMid);
        QFETCH(QList<MenuItem>, items);
        QCOMPARE(BubbleRules::menuItems(message(ct, content, withMid), mine), items);
    }

    // Checks the display text of two items, and that Delete is flagged destructive while Copy is
    // not.
    void menuTextsAndRoles() {
        QCOMPARE(BubbleRules::menuText(MenuItem::CollectEmotion), QStringLiteral("收藏表情"));
        QCOMPARE(BubbleRules::menuText(MenuItem::Withdraw), QStringLiteral("撤回"));
        QVERIFY(BubbleRules::isDestructive(MenuItem::Delete));
        QVERIFY(!BubbleRules::isDestructive(MenuItem::Copy));
    }

    // Rows cover private and group chats. The expected kind is stored as an int, so the enum
    // itself is never a column type.
    void receipts_data() {
        QTest::addColumn<bool>("mine");
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("withMid");
        QTest::addColumn<std::optional<qint64>>("readflag");
        QTest::addColumn<std::optional<qint64>>("readcount");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const auto none = std::optional<qint64>();
        // A message from someone else gets no receipt, even when its readflag is 1.
        QTest::newRow("someone else's") << false << false << true << std::optional<qint64>(1)
                                        << none << int(ReceiptKind::None) << "";
        // An own message without a mid gets no receipt either.
        QTest::newRow("private, unconfirmed")
            << true << false << false << none << none << int(ReceiptKind::None) << "";
        QTest::newRow("private, unread") << true << false << true << std::optional<qint64>(0)
                                         << none << int(ReceiptKind::Unread) << "未读";
        // In a private chat a missing readflag counts as unread, the same as 0. Only a flag of 1
        // shows as read.
        QTest::newRow("private, no flag")
            << true << false << true << none << none << int(ReceiptKind::Unread) << "未读";
        QTest::newRow("private, read") << true << false << true << std::optional<qint64>(1) << none
                                       << int(ReceiptKind::Read) << "已读";
        // In a group only readcount matters. A missing count or 0 shows nothing, and a positive
        // count n shows as "n人已读": 12 gives "12人已读".
        QTest::newRow("group, no count")
            << true << true << true << none << none << int(ReceiptKind::None) << "";
        QTest::newRow("group, zero") << true << true << true << none << std::optional<qint64>(0)
                                     << int(ReceiptKind::None) << "";
        QTest::newRow("group, one") << true << true << true << none << std::optional<qint64>(1)
                                    << int(ReceiptKind::ReadCount) << "1人已读";
        QTest::newRow("group, twelve") << true << true << true << none << std::optional<qint64>(12)
                                       << int(ReceiptKind::ReadCount) << "12人已读";
    }
    void receipts() {
        QFETCH(bool, mine);
        QFETCH(bool, group);
        QFETCH(bool, withMid);
        QFETCH(std::optional<qint64>, readflag);
        QFETCH(std::optional<qint64>, readcount);
        QFETCH(int, kind);
        QFETCH(QString, text);
        // Every receipt row uses a text message (ct 1). Only mid, readflag and readcount change
        // from row to row.
        ChatMessage m = message(1, QStringLiteral("x"), withMid);
        m.readflag = readflag;
        m.readcount = readcount;
        const auto receipt = BubbleRules::receiptFor(m, mine, group);
        QCOMPARE(int(receipt.kind), kind);
        QCOMPARE(receipt.text, text);
    }

    // Ownership rows. The uid decides whenever it is present, so a differing uid loses even if f
    // matches. f is consulted only when there is no uid. With neither field, or with nobody signed
    // in, the message is not the viewer's.
    void isMine_data() {
        QTest::addColumn<std::optional<qint64>>("uid");
        QTest::addColumn<std::optional<qint64>>("f");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("mine");
        const auto none = std::optional<qint64>();
        QTest::newRow("uid matches") << std::optional<qint64>(10001) << none << true << true;
        QTest::newRow("uid differs, f matches")
            << std::optional<qint64>(10002) << std::optional<qint64>(10001) << true << false;
        QTest::newRow("no uid, f matches") << none << std::optional<qint64>(10001) << true << true;
        QTest::newRow("no uid, f differs") << none << std::optional<qint64>(10002) << true << false;
        QTest::newRow("neither") << none << none << true << false;
        QTest::newRow("nobody signed in") << std::optional<qint64>(10001) << none << false << false;
    }
    void isMine() {
        QFETCH(std::optional<qint64>, uid);
        QFETCH(std::optional<qint64>, f);
        QFETCH(bool, signedIn);
        QFETCH(bool, mine);
        ChatMessage m = message(1, QStringLiteral("x"));
        m.uid = uid;
        m.f = f;
        std::optional<User> user;
        // The signed-in id 10001 matches the uid that message() sets, so only the row's uid and f
        // decide the result.
        if (signedIn) {
            user = User();
            user->id = 10001;
        }
        QCOMPARE(BubbleRules::isMine(m, user), mine);
    }

    // A relay in a text-like message (ct 1, no ct, or the unknown 42) gets the compact frame, as
    // do images and cards. Plain text, links and files keep the ordinary frame.
    void compactFrames_data() {
        QTest::addColumn<std::optional<qint64>>("ct");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("compact");
        QTest::newRow("text") << std::optional<qint64>(1) << "你好" << false;
        QTest::newRow("text relay") << std::optional<qint64>(1) << kRelay << true;
        QTest::newRow("no ct relay") << std::optional<qint64>() << kRelay << true;
        QTest::newRow("no ct text") << std::optional<qint64>() << "你好" << false;
        QTest::newRow("link") << std::optional<qint64>(2) << "x" << false;
        QTest::newRow("file") << std::optional<qint64>(3) << "{}" << false;
        QTest::newRow("image") << std::optional<qint64>(6) << "{}" << true;
        QTest::newRow("card") << std::optional<qint64>(9) << "{}" << true;
        QTest::newRow("unknown kind relay") << std::optional<qint64>(42) << kRelay << true;
    }
    void compactFrames() {
        QFETCH(std::optional<qint64>, ct);
        QFETCH(QString, content);
        QFETCH(bool, compact);
        QCOMPARE(BubbleRules::isCompact(message(ct, content)), compact);
    }

    // relayOf finds the payload under ct 1, under no ct and under the unknown 99. It rejects it
    // under image (6) and link (2), and it rejects a payload whose relayid is empty.
    void relayOnlyInTextLikeMessages() {
        QVERIFY(BubbleRules::relayOf(message(1, kRelay)));
        QVERIFY(BubbleRules::relayOf(message(std::nullopt, kRelay)));
        QVERIFY(BubbleRules::relayOf(message(99, kRelay)));
        QVERIFY(!BubbleRules::relayOf(message(6, kRelay)));
        QVERIFY(!BubbleRules::relayOf(message(2, kRelay)));
        QVERIFY(!BubbleRules::relayOf(message(1, QStringLiteral("{\"relayid\":\"\"}"))));
    }

    // The burn mark comes only from operbizdata. burn 1 sets it, with or without a space after the
    // colon. burn 0 does not, and a message without operbizdata has none.
    void burnMark() {
        ChatMessage m = message(1, QStringLiteral("x"));
        QVERIFY(!BubbleRules::hasBurnMark(m));
        m.operbizdata = QStringLiteral("{\"burn\":1}");
        QVERIFY(BubbleRules::hasBurnMark(m));
        m.operbizdata = QStringLiteral("{\"burn\": 1}");
        QVERIFY(BubbleRules::hasBurnMark(m));
        m.operbizdata = QStringLiteral("{\"burn\":0}");
        QVERIFY(!BubbleRules::hasBurnMark(m));
    }

    // Takes the catalog's first entry rather than a fixed code, so the catalog must hold at least
    // one item. Both occurrences of the code become the glyph, and the letter between them stays.
    void emojiReplacement() {
        const auto& items = EmojiCatalog::items();
        QVERIFY(!items.isEmpty());
        const EmojiCatalog::Item& first = items.first();
        QCOMPARE(BubbleRules::emojiReplaced(first.alt + u'a' + first.alt),
                 first.glyph + u'a' + first.glyph);
        // An unknown bracketed code and HTML-like markup come back unchanged, so replacement
        // neither escapes nor strips other text.
        QCOMPARE(BubbleRules::emojiReplaced(QStringLiteral("[不存在的表情]")),
                 QStringLiteral("[不存在的表情]"));
        QCOMPARE(BubbleRules::emojiReplaced(QStringLiteral("<b>x</b>")),
                 QStringLiteral("<b>x</b>"));
    }

    // Edge rows: a code wrapped in extra brackets, two different codes side by side, a code
    // missing its last character, a code after a distant stray bracket, and a code at the very
    // end.
    void emojiReplacementEdges_data() {
        const auto& items = EmojiCatalog::items();
        const QString code = items.first().alt;
        const QString glyph = items.first().glyph;
        const QString other = items.last().alt;
        const QString otherGlyph = items.last().glyph;
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inside brackets") << QStringLiteral("[") + code + QStringLiteral("]")
                                         << QStringLiteral("[") + glyph + QStringLiteral("]");
        QTest::newRow("side by side") << code + other << glyph + otherGlyph;
        // Chopping one character leaves an unterminated code, which must come back exactly as
        // given.
        QTest::newRow("unclosed") << code.chopped(1) << code.chopped(1);
        QTest::newRow("closed far away") << QStringLiteral("[") + QString(50, u'x') + code
                                         << QStringLiteral("[") + QString(50, u'x') + glyph;
        QTest::newRow("at the end")
            << QStringLiteral("ok ") + code << QStringLiteral("ok ") + glyph;
        // 200000 opening brackets come before one code. Every bracket must stay, only the trailing
        // code turns into its glyph, and the row must still finish.
        const QString brackets(200000, u'[');
        QTest::newRow("a flood of brackets") << brackets + code << brackets + glyph;
    }
    void emojiReplacementEdges() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(BubbleRules::emojiReplaced(text), expected);
    }
};

// Runs without a GUI application, since these rules need no widgets or fonts.
QTEST_GUILESS_MAIN(TestBubbleRules)
#include "test_bubble_rules.moc"
