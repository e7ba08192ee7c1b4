// Every parser and getter of the message model takes whatever the server
// sends: wrong types, broken JSON inside strings, huge numbers and very long
// texts give nothing or a fallback, never a crash.
#include "models/chat/chat_message.h"
#include "models/chat/chat_session.h"
#include "models/chat/collect_msg_builder.h"
#include "json/json_text.h"
#include "models/relay/group_relay_payload.h"
#include "models/stickers/collect_emotion.h"
#include "models/stickers/emj_item.h"
#include "models/stickers/emj_pack.h"
#include "models/stickers/emotion_list_rows.h"
#include "support/test_env.h"
#include "util/text_util.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QTest>

using namespace kivo;

namespace {

// One value of each awkward shape: nulls, booleans, extreme numbers, blank and overflowing numeric
// text, truncated JSON text, broken surrogates, NUL characters, a long string, and nested arrays
// and objects.
QList<QJsonValue> oddValues() {
    // Each round wraps the previous array in a new one, giving 64 levels of nesting.
    QJsonArray deep;
    for (int i = 0; i < 64; ++i)
        deep = QJsonArray{deep};
    // Each repeat holds a CJK character, an emoji (a surrogate pair) and e with a combining
    // accent. That is 5 UTF-16 units but 3 graphemes, so 3000 repeats give 15000 units and 9000
    // graphemes.
    const QString longText = QStringLiteral("字😀e\u0301").repeated(3000);
    return {
        QJsonValue(QJsonValue::Null),
        QJsonValue(true),
        QJsonValue(false),
        QJsonValue(0),
        QJsonValue(-1),
        QJsonValue(1.5),
        QJsonValue(1e308),
        QJsonValue(-1e308),
        QJsonValue(9223372036854775807LL),
        QJsonValue(std::numeric_limits<qint64>::min()),
        QJsonValue(QStringLiteral("")),
        QJsonValue(QStringLiteral("   ")),
        QJsonValue(QStringLiteral("-9223372036854775808")),
        QJsonValue(QStringLiteral("99999999999999999999")),
        QJsonValue(QStringLiteral("SM4v1|")),
        QJsonValue(QStringLiteral("SM4v1||||")),
        QJsonValue(QStringLiteral("SM4v1|AAAA|AAAA|AAAA")),
        QJsonValue(QStringLiteral("{")),
        QJsonValue(QStringLiteral("{\"url\":")),
        QJsonValue(QStringLiteral("[1,2")),
        QJsonValue(QStringLiteral("{\"url\":5,\"size\":1e400,\"width\":-9e18,\"height\":\"x\"}")),
        QJsonValue(QStringLiteral("{\"amount\":\"-9223372036854775808\",\"list\":[1,{\"c\":{}}]}")),
        QJsonValue(QStringLiteral("zorq_quote:{\"mid\":[],\"ct\":1e300}")),
        QJsonValue(QStringLiteral("{\"burn\":1}")),
        QJsonValue(QStringLiteral("12345678901234567890123")),
        QJsonValue(QStringLiteral("https://res.example.com.evil.net/a")),
        QJsonValue(QStringLiteral("//")),
        QJsonValue(QStringLiteral("%%%###拍了拍")),
        QJsonValue(QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00)),
        QJsonValue(QString(3, QChar(0))),
        QJsonValue(longText),
        QJsonValue(QJsonArray{1, QStringLiteral("x")}),
        QJsonValue(deep),
        QJsonValue(QJsonObject{}),
        QJsonValue(QJsonObject{{"url", 5}, {"type", 2}, {"amount", 1e300}}),
        QJsonValue(QJsonObject{{"relayid", QJsonValue::Null}, {"groupRelay", true}}),
    };
}

// Member names the message, session, sticker and payload parsers read. The list is built once on
// first use.
const QStringList& keys() {
    static const QStringList list = {"mid",
                                     "chatlinkid",
                                     "ct",
                                     "c",
                                     "uid",
                                     "fromUId",
                                     "f",
                                     "touid",
                                     "g",
                                     "nick",
                                     "fromnick",
                                     "avatar",
                                     "fromavatar",
                                     "t",
                                     "msgTime",
                                     "readflag",
                                     "sendbysys",
                                     "at",
                                     "actflag",
                                     "actname",
                                     "actavatar",
                                     "sysmsgkey",
                                     "opernick",
                                     "tonicks",
                                     "encryptflag",
                                     "encryptver",
                                     "frommsgid",
                                     "operbizdata",
                                     "readcount",
                                     "red",
                                     "transAmountVo",
                                     "transAmount",
                                     "innerMsgHistory",
                                     "faceEmotion",
                                     "ic",
                                     "fc",
                                     "vc",
                                     "ac",
                                     "cardc",
                                     "call",
                                     "bc",
                                     "lc",
                                     "location",
                                     "id",
                                     "sessionId",
                                     "name",
                                     "chatmode",
                                     "bizid",
                                     "notreadcount",
                                     "msgresume",
                                     "sendtime",
                                     "msgtype",
                                     "content",
                                     "url",
                                     "emotion",
                                     "file_url",
                                     "thumbUrl",
                                     "width",
                                     "height",
                                     "installed",
                                     "packId",
                                     "list",
                                     "items",
                                     "data"};
    // The reference stays valid for the whole run because list is a function-local static.
    return list;
}

// Calls everything the views and the store call on a parsed message.
void exercise(const ChatMessage& m) {
    // Any message that parses at all must have a non-empty id.
    QVERIFY(!m.id().isEmpty());
    // Results are discarded; these calls only have to finish without crashing.
    m.isSystem();
    m.isPatPat();
    m.canWithdraw();
    m.canForward();
    m.canDelete();
    m.displayText(std::nullopt);
    m.patPatDisplayText(QStringLiteral("Me"));
    m.isBurnDestroyed();
    m.imageURL();
    m.videoURL();
    m.videoCoverURL();
    m.voiceURL();
    m.voiceSeconds();
    m.fileURL();
    m.fileName();
    m.fileSizeText();
    m.emotionRelativePath();
    const QSizeF size = m.emotionSize();
    // Whatever the content, both sides of the sticker size must lie above 0 and at most 120.
    QVERIFY(size.width() > 0 && size.width() <= 120 && size.height() > 0 && size.height() <= 120);
    m.cardInfo();
    if (auto location = m.locationInfo()) Q_UNUSED(location->coverURL);
    m.shareLocationSessionId();
    m.callInfo();
    m.redPacketInfo();
    m.transferInfo();
    m.forwardInfo();
    GroupRelayPayload::parse(m.c);
    m.quote();
    // An encoded quote, when one is produced, must stay within kMaxLength graphemes.
    const auto encoded = QuotePayload::encode(QuotePayload::from(m, std::nullopt));
    if (encoded) QVERIFY(graphemeCount(*encoded) <= QuotePayload::kMaxLength);
    // buildJSON must either return text that parses to a JSON object or throw an APIError with a
    // non-empty message. Any other exception fails the test.
    try {
        const QString json = CollectMsgBuilder::buildJSON(m, std::nullopt);
        QVERIFY(parseJsonObject(json).has_value());
    } catch (const APIError& error) {
        QVERIFY(!error.message().isEmpty());
    }
    CollectMsgBuilder::canCollectEmotion(m);
}

// The same object is offered to every parser: as a message, as a session and as each payload
// record.
void exercise(const QJsonObject& object) {
    if (auto m = ChatMessage::from(object)) exercise(*m);
    if (auto s = ChatSession::from(object)) {
        s->displayName();
        s->previewText();
        // A session must survive a round trip: its cache dictionary is written as JSON and parsed
        // back into a session with the same id.
        const auto back = ChatSession::from(parseJsonObject(writeJson(s->cacheDict())).value());
        QVERIFY(back);
        QCOMPARE(back->id, s->id);
    }
    // These results are discarded; only a crash or a failed check inside counts.
    EmjPack::from(object);
    EmjItem::from(object);
    CollectEmotion::from(object);
    EmotionAPI::listRows(object);
    MsgRedPacketInfo::from(object);
    MsgTransferInfo::from(object);
    MsgForwardInfo::from(object);
    MsgCardInfo::from(object);
    MsgLocationInfo::from(object);
    MsgCallInfo::from(object, false);
    // Every string member is also fed to the quote decoder and the path helper.
    for (const QJsonValue& value : object)
        if (value.isString()) {
            QuotePayload::decode(value.toString());
            CollectMsgBuilder::relativeResourcePath(value.toString());
        }
}

} // namespace

class TestMessageBadInput : public QObject {
    Q_OBJECT
    test::TestEnvironment m_env;

private Q_SLOTS:
    // Each key alone, with each odd value, for each content code.
    void everyKeyEveryValue() {
        // 64 keys × 36 values × 14 codes make 32256 objects.
        const QList<QJsonValue> values = oddValues();
        for (const QString& key : keys()) {
            for (const QJsonValue& value : values) {
                // Code 0 inserts no ct member, so messages without a code are covered too.
                for (int ct : {0, 1, 3, 4, 5, 6, 9, 10, 11, 12, 14, 15, 16, 17}) {
                    QJsonObject object{{key, value}, {"mid", 1}};
                    // insert replaces an existing member, so when key is ct the odd value survives
                    // only in the code 0 rounds.
                    if (ct) object.insert(QStringLiteral("ct"), ct);
                    // The same odd value also goes into content c, so the content parsers see it
                    // alongside every key.
                    if (key != u"c") object.insert(QStringLiteral("c"), value);
                    exercise(object);
                    // A failed QVERIFY returns only from the helper that made it, so this check is
                    // what stops the loops. It also logs the key and code.
                    if (QTest::currentTestFailed()) {
                        qWarning() << "failed on" << key << ct;
                        return;
                    }
                }
            }
        }
    }

    // Random objects mixing many keys and values.
    void randomObjects() {
        const QList<QJsonValue> values = oddValues();
        // The fixed seed yields the same 1500 objects on every run, so a logged round number can
        // be reproduced.
        QRandomGenerator random(20240501);
        for (int round = 0; round < 1500; ++round) {
            QJsonObject object;
            // The upper bound is exclusive, giving 1 to 11 inserts. A repeated key overwrites, so
            // fewer members may remain.
            const int members = int(random.bounded(1, 12));
            for (int i = 0; i < members; ++i)
                object.insert(keys().at(random.bounded(keys().size())),
                              values.at(random.bounded(values.size())));
            exercise(object);
            if (QTest::currentTestFailed()) {
                qWarning() << "failed on round" << round;
                return;
            }
        }
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMessageBadInput)
#include "test_message_bad_input.moc"
