/*
 * Checks ChatMessage objects built from JSON: which actions each kind of message allows, the text
 * a row shows for each content code, and how pat notices are worded for the signed-in user. Every
 * row is built through the message helper, which falls back to a default ChatMessage when
 * ChatMessage::from refuses the object. Table-driven slots pair with their _data tables by QtTest
 * naming. The remaining slots check that a time tip wins over the call rule, that group ciphertext
 * is decrypted only for display, and how the burn notice behaves.
 */
#include "crypto/p2p_sm_crypto.h"
#include "models/chat/chat_message.h"
#include "models/chat/chat_time_format.h"
#include "support/json_literals.h"

#include <QTest>

using namespace kivo;
using kivo::test::jsonObject;

// Registers std::optional<QString> so QTest can carry it as a column, the current nick in
// patText_data.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// If ChatMessage::from refuses the object, the test works on a default message rather than failing
// here.
ChatMessage message(const QByteArray& json) {
    auto parsed = ChatMessage::from(jsonObject(json));
    return parsed.value_or(ChatMessage{});
}
} // namespace

class TestMessageText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The columns give, in order, whether the message counts as a system row and whether it can be
    // withdrawn, forwarded and deleted.
    void capabilities_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("withdraw");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<bool>("remove");
        QTest::newRow("text") << QByteArray(R"({"mid":1,"ct":1,"c":"x"})") << false << true << true
                              << true;
        QTest::newRow("no code") << QByteArray(R"({"mid":1,"c":"x"})") << false << true << true
                                 << true;
        QTest::newRow("unknown code")
            << QByteArray(R"({"mid":1,"ct":7,"c":"x"})") << false << true << true << true;
        // Without a mid, the message allows none of the three actions.
        QTest::newRow("local") << QByteArray(R"({"ct":1,"c":"x"})") << false << false << false
                               << false;
        // A sendbysys row, a recall notice and a pat are system rows and allow no action.
        QTest::newRow("system row") << QByteArray(R"({"mid":1,"ct":1,"c":"x","sendbysys":1})")
                                    << true << false << false << false;
        QTest::newRow("recall notice")
            << QByteArray(R"({"mid":1,"sysmsgkey":"msgback"})") << true << false << false << false;
        QTest::newRow("pat") << QByteArray(R"({"mid":1,"sysmsgkey":"patPat"})") << true << false
                             << false << false;
        // Call records, code 11 or 10, can only be deleted.
        QTest::newRow("voice call") << QByteArray(R"({"mid":1,"ct":11,"c":"1234567890"})") << false
                                    << false << false << true;
        QTest::newRow("video call")
            << QByteArray(R"({"mid":1,"ct":10})") << false << false << false << true;
        // Voice, red packet and transfer, codes 4, 12 and 16, can be withdrawn and deleted but not
        // forwarded.
        QTest::newRow("voice") << QByteArray(R"({"mid":1,"ct":4})") << false << true << false
                               << true;
        QTest::newRow("red packet")
            << QByteArray(R"({"mid":1,"ct":12})") << false << true << false << true;
        QTest::newRow("transfer") << QByteArray(R"({"mid":1,"ct":16})") << false << true << false
                                  << true;
        QTest::newRow("sticker") << QByteArray(R"({"mid":1,"ct":15})") << false << true << true
                                 << true;
        QTest::newRow("card") << QByteArray(R"({"mid":1,"ct":9})") << false << true << true << true;
        QTest::newRow("location") << QByteArray(R"({"mid":1,"ct":14})") << false << true << true
                                  << true;
        QTest::newRow("merged record")
            << QByteArray(R"({"mid":1,"ct":17})") << false << true << true << true;
        QTest::newRow("link88") << QByteArray(R"({"mid":1,"ct":88})") << false << true << true
                                << true;
    }
    void capabilities() {
        QFETCH(QByteArray, json);
        QFETCH(bool, system);
        QFETCH(bool, withdraw);
        QFETCH(bool, forward);
        QFETCH(bool, remove);
        const ChatMessage m = message(json);
        QCOMPARE(m.isSystem(), system);
        QCOMPARE(m.canWithdraw(), withdraw);
        QCOMPARE(m.canForward(), forward);
        QCOMPARE(m.canDelete(), remove);
    }

    void displayText_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        // The recall prefix is opernick, else nick, else 对方. An empty opernick gives no prefix at
        // all instead of falling back to nick.
        QTest::newRow("recall by operator")
            << QByteArray(R"({"mid":1,"sysmsgkey":"msgback","opernick":"Ann","nick":"Bob"})")
            << "Ann撤回了一条消息";
        QTest::newRow("recall empty operator")
            << QByteArray(R"({"mid":1,"sysmsgkey":"msgback","opernick":"","nick":"Bob"})")
            << "撤回了一条消息";
        QTest::newRow("recall by nick")
            << QByteArray(R"({"mid":1,"sysmsgkey":"msgback","nick":"Bob"})") << "Bob撤回了一条消息";
        QTest::newRow("recall nobody")
            << QByteArray(R"({"mid":1,"sysmsgkey":"msgback"})") << "对方撤回了一条消息";
        // Call codes and a bare fifteen-digit content show a call label. The same digits on a
        // system row show nothing, and nine digits show as typed.
        QTest::newRow("voice call digits")
            << QByteArray(R"({"mid":1,"ct":11,"c":"1234567890"})") << "[语音通话]";
        QTest::newRow("video call") << QByteArray(R"({"mid":1,"ct":10,"c":"{}"})") << "[视频通话]";
        QTest::newRow("15 digits") << QByteArray(R"({"mid":1,"c":"123456789012345"})") << "[通话]";
        QTest::newRow("15 digits system")
            << QByteArray(R"({"mid":1,"c":"123456789012345","sendbysys":1})") << "";
        // Fifteen CJK numerals are treated like the fifteen digits above.
        QTest::newRow("CJK numerals")
            << QByteArray(R"({"mid":1,"ct":1,"c":"一二三四五六七八九十一二三四五"})") << "[通话]";
        QTest::newRow("9 digits") << QByteArray(R"({"mid":1,"ct":1,"c":"123456789"})")
                                  << "123456789";
        // The image code wins over the digit rule, and an image with empty content shows empty
        // text.
        QTest::newRow("digits in image")
            << QByteArray(R"({"mid":1,"ct":6,"c":"123456789012345"})") << "[图片]";
        QTest::newRow("empty image") << QByteArray(R"({"mid":1,"ct":6,"c":""})") << "";
        QTest::newRow("link") << QByteArray(R"({"mid":1,"ct":2,"c":"x"})") << "[链接]";
        QTest::newRow("link88") << QByteArray(R"({"mid":1,"ct":88,"c":"x"})") << "[链接]";
        // The file name comes from the JSON inside c. A non-string name or unparsable content
        // leaves the bare label.
        QTest::newRow("file with name")
            << QByteArray("{\"mid\":1,\"ct\":3,\"c\":\"{\\\"filename\\\":\\\"a.pdf\\\"}\"}")
            << "[文件] a.pdf";
        QTest::newRow("file numeric name")
            << QByteArray("{\"mid\":1,\"ct\":3,\"c\":\"{\\\"filename\\\":5}\"}") << "[文件]";
        QTest::newRow("file not json")
            << QByteArray("{\"mid\":1,\"ct\":3,\"c\":\"{broken\"}") << "[文件]";
        // Length comes from seconds, or from duration even as a string, and is followed by a
        // double quote mark. Without either, only the label shows.
        QTest::newRow("voice seconds")
            << QByteArray("{\"mid\":1,\"ct\":4,\"c\":\"{\\\"seconds\\\":7}\"}") << "[语音] 7\"";
        QTest::newRow("voice duration")
            << QByteArray("{\"mid\":1,\"ct\":4,\"c\":\"{\\\"duration\\\":\\\"3\\\"}\"}")
            << "[语音] 3\"";
        QTest::newRow("voice unknown length")
            << QByteArray(R"({"mid":1,"ct":4,"c":"{}"})") << "[语音]";
        QTest::newRow("video") << QByteArray(R"({"mid":1,"ct":5,"c":"x"})") << "[视频]";
        QTest::newRow("image") << QByteArray(R"({"mid":1,"ct":6,"c":"x"})") << "[图片]";
        QTest::newRow("card") << QByteArray(R"({"mid":1,"ct":9,"c":"x"})") << "[名片]";
        QTest::newRow("red packet") << QByteArray(R"({"mid":1,"ct":12,"c":"x"})") << "[红包]";
        QTest::newRow("location") << QByteArray(R"({"mid":1,"ct":14,"c":"x"})") << "[位置]";
        QTest::newRow("sticker") << QByteArray(R"({"mid":1,"ct":15,"c":"x"})") << "[表情]";
        // amount is in hundredths: 250 shows as ¥2.50, the string "-250" as ¥-2.50, and unreadable
        // content as ¥0.00.
        QTest::newRow("transfer") << QByteArray(
                                         "{\"mid\":1,\"ct\":16,\"c\":\"{\\\"amount\\\":250}\"}")
                                  << "[转账] ¥2.50";
        QTest::newRow("transfer unreadable")
            << QByteArray(R"({"mid":1,"ct":16,"c":"oops"})") << "[转账] ¥0.00";
        QTest::newRow("transfer negative")
            << QByteArray("{\"mid\":1,\"ct\":16,\"c\":\"{\\\"amount\\\":\\\"-250\\\"}\"}")
            << "[转账] ¥-2.50";
        QTest::newRow("merged") << QByteArray(R"({"mid":1,"ct":17,"c":"x"})") << "[聊天记录]";
        // Plain text is shown untrimmed, and the unknown code 13 falls back to the raw content.
        QTest::newRow("plain text") << QByteArray(R"({"mid":1,"ct":1,"c":" hi "})") << " hi ";
        QTest::newRow("unknown code") << QByteArray(R"({"mid":1,"ct":13,"c":"hi"})") << "hi";
        // In a group (g set), content that starts like a cipher but does not decrypt shows a
        // placeholder.
        QTest::newRow("broken cipher in group")
            << QByteArray(R"({"mid":1,"ct":1,"g":3,"c":"SM4v1|x"})") << "[加密消息]";
        QTest::newRow("burn destroyed")
            << QByteArray(R"({"mid":1,"c":"「阅后即焚消息已销毁」"})") << "「阅后即焚消息已销毁」";
    }
    void displayText() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(message(json).displayText(std::nullopt), expected);
    }

    // The tip formatter accepts this ten-digit content, and the display uses its result rather
    // than the call label.
    void timeTipBeatsCallNumber() {
        const ChatMessage m = message(R"({"mid":1,"ct":1,"c":"1700000000"})");
        const auto tip = ChatTimeFormat::formatTipTimeContent(QStringLiteral("1700000000"));
        QVERIFY(tip);
        QCOMPARE(m.displayText(std::nullopt), *tip);
        QVERIFY(m.displayText(std::nullopt) != QStringLiteral("[通话]"));
    }

    // c keeps the ciphertext as received, while displayText decrypts it.
    void groupCipherIsDecryptedForDisplay() {
        const auto cipher = P2pSmCrypto::encryptText(QStringLiteral("群里的话"));
        QVERIFY(cipher);
        QJsonObject object = jsonObject(R"({"mid":1,"ct":1,"g":3})");
        object.insert(QStringLiteral("c"), *cipher);
        const auto m = ChatMessage::from(object);
        QVERIFY(m);
        QCOMPARE(m->c, *cipher);
        QCOMPARE(m->displayText(std::nullopt), QStringLiteral("群里的话"));
    }

    void patText_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<QString>>("currentNick");
        QTest::addColumn<QString>("expected");
        using N = std::optional<QString>;
        // Names and operbizdata are trimmed, the user's own nick becomes 你, and blank names become
        // 对方. In the empty-names row, the digits-only operbizdata does not appear.
        QTest::newRow("built")
            << QByteArray(
                   R"({"mid":1,"sysmsgkey":"patPat","opernick":" Ann ","tonicks":"Bob","operbizdata":" 的头 "})")
            << N() << "\"Ann\" 拍了拍 \"Bob\"的头";
        QTest::newRow("built self")
            << QByteArray(R"({"mid":1,"sysmsgkey":"patPat","opernick":"Ann","tonicks":"Me"})")
            << N("Me") << "\"Ann\" 拍了拍 \"你\"";
        QTest::newRow("built empty names")
            << QByteArray(R"({"mid":1,"sysmsgkey":"patPat","opernick":"  ","operbizdata":"12345"})")
            << N("Me") << "\"对方\" 拍了拍 \"对方\"";
        QTest::newRow("nick when no operator")
            << QByteArray(R"({"mid":1,"sysmsgkey":"patPat","nick":"Cat","tonicks":"Bob"})") << N()
            << "\"Cat\" 拍了拍 \"Bob\"";
        // The %%% and ### placeholders in c are rebuilt from opernick and tonicks.
        QTest::newRow("placeholders rebuild")
            << QByteArray("{\"mid\":1,\"sysmsgkey\":\"patPat\",\"c\":\"%%% 拍了拍 "
                          "###\",\"opernick\":\"A\",\"tonicks\":\"B\"}")
            << N() << "\"A\" 拍了拍 \"B\"";
        // In server-worded text, the quoted current nick becomes an unquoted 你. With an empty
        // nick, the text is left unchanged.
        QTest::newRow("worded by server") << QByteArray("{\"mid\":1,\"sysmsgkey\":\"patPat\",\"c\":"
                                                        "\"\\\"Ann\\\" 拍了拍 \\\"Me\\\" 的肩膀\"}")
                                          << N("Me") << "\"Ann\" 拍了拍 你 的肩膀";
        QTest::newRow("worded without nick")
            << QByteArray(
                   "{\"mid\":1,\"sysmsgkey\":\"patPat\",\"c\":\"\\\"Ann\\\" 拍了拍 \\\"Me\\\"\"}")
            << N("") << "\"Ann\" 拍了拍 \"Me\"";
        // A sendbysys row whose text holds the verb counts as a pat even without sysmsgkey.
        QTest::newRow("system row with verb")
            << QByteArray("{\"mid\":1,\"sendbysys\":1,\"c\":\"\\\"Me\\\" 拍了拍 \\\"Bob\\\"\"}")
            << N("Me") << "你 拍了拍 \"Bob\"";
    }
    void patText() {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<QString>, currentNick);
        QFETCH(QString, expected);
        const ChatMessage m = message(json);
        QVERIFY(m.isPatPat());
        QVERIFY(m.isSystem());
        QCOMPARE(m.patPatDisplayText(currentNick), expected);
        // The display text reads the signed-in user's nick.
        QCOMPARE(m.displayText(currentNick), expected);
    }

    void burnDestroyed() {
        QVERIFY(message(R"({"mid":1,"c":"「阅后即焚消息已销毁」"})").isBurnDestroyed());
        QVERIFY(!message(R"({"mid":1,"c":"x"})").isBurnDestroyed());
        // A default message, as the helper yields on refusal, is not burnt and shows empty text.
        ChatMessage empty;
        QVERIFY(!empty.isBurnDestroyed());
        QCOMPARE(empty.displayText(std::nullopt), QString());
    }
};

QTEST_GUILESS_MAIN(TestMessageText)
#include "test_message_text.moc"
