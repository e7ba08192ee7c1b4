/*
 * Tests how ChatMessage reads media links, sizes, names and payload records out of its content
 * text. withContent builds a message with mid 1, a content code ct and raw text as c. The getters
 * give nothing when the code is the wrong kind or the text lacks the expected shape. init() points
 * the resource target at kRes, so relative paths come back as absolute URLs on that host, which
 * res() builds for the expectations. Most slots are data-driven: the slot of the same name fetches
 * each *_data table one row at a time.
 */
#include "config/app_config.h"
#include "models/chat/chat_message.h"
#include "settings/user_defaults.h"
#include "support/json_literals.h"
#include "support/test_env.h"

#include <QTest>

using namespace kivo;
using kivo::test::jsonObject;

namespace {
// Resource host that relative paths are resolved against; the expectations below are built on it.
const QString kRes = QStringLiteral("https://res.example.com");

// A message of the given code whose content is the given JSON text.
ChatMessage withContent(qint64 ct, const QByteArray& content) {
    ChatMessage m;
    m.mid = 1;
    m.ct = ct;
    m.c = QString::fromUtf8(content);
    return m;
}

// Expected absolute URL for a path on kRes. The path must start with '/' because kRes has no
// trailing slash.
std::optional<QUrl> res(const char* path) {
    return QUrl(kRes + QString::fromUtf8(path));
}
} // namespace

// Registers the optional types used as table columns so QFETCH and QTEST can carry them.
Q_DECLARE_METATYPE(std::optional<QUrl>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<double>)

class TestMessageMedia : public QObject {
    Q_OBJECT
    test::TestEnvironment m_env;

private Q_SLOTS:
    void init() {
        m_env.resetDefaults();
        UserDefaults::setValue(QString::fromLatin1(AppConfig::kResTargetKey), kRes + u'/');
        UserDefaults::setValue(QString::fromLatin1(AppConfig::kApiTargetKey),
                               QStringLiteral("https://api.example.com"));
    }

    // Each row gives the content code and content text, then what each of the five URL getters
    // must return.
    void urls_data() {
        QTest::addColumn<qint64>("ct");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<std::optional<QUrl>>("image");
        QTest::addColumn<std::optional<QUrl>>("video");
        QTest::addColumn<std::optional<QUrl>>("cover");
        QTest::addColumn<std::optional<QUrl>>("voice");
        QTest::addColumn<std::optional<QUrl>>("file");
        using U = std::optional<QUrl>;
        QTest::newRow("image") << qint64(6) << QByteArray(R"({"url":"/a.png","coverurl":"/c.png"})")
                               << res("/a.png") << U() << U() << U() << U();
        // With no url, the image falls back to coverurl, and the relative "c.png" gets its slash.
        QTest::newRow("image cover only") << qint64(6) << QByteArray(R"({"coverurl":"c.png"})")
                                          << res("/c.png") << U() << U() << U() << U();
        // A numeric url is ignored rather than turned into text.
        QTest::newRow("image numeric url")
            << qint64(6) << QByteArray(R"({"url":5})") << U() << U() << U() << U() << U();
        // An absolute URL on another host is returned as it is.
        QTest::newRow("image absolute url")
            << qint64(6) << QByteArray("{\"url\":\"http://cdn.example.net/x.png\"}")
            << U(QUrl("http://cdn.example.net/x.png")) << U() << U() << U() << U();
        // For code 5, imageURL also returns the video link, and the cover falls back to it when
        // coverurl is missing.
        QTest::newRow("video without cover")
            << qint64(5) << QByteArray(R"({"url":"/v.mp4"})") << res("/v.mp4") << res("/v.mp4")
            << res("/v.mp4") << U() << U();
        QTest::newRow("video with cover")
            << qint64(5) << QByteArray(R"({"url":"/v.mp4","coverurl":"/c.jpg"})") << res("/v.mp4")
            << res("/v.mp4") << res("/c.jpg") << U() << U();
        QTest::newRow("voice") << qint64(4) << QByteArray(R"({"url":"/v.amr"})") << U() << U()
                               << U() << res("/v.amr") << U();
        QTest::newRow("file") << qint64(3) << QByteArray(R"({"url":"/f.zip"})") << U() << U() << U()
                              << U() << res("/f.zip");
        // Text messages (code 1) expose no media link even when the content has a url.
        QTest::newRow("text has none")
            << qint64(1) << QByteArray(R"({"url":"/a.png"})") << U() << U() << U() << U() << U();
        // Content that is not JSON, or a JSON array, gives nothing from every getter.
        QTest::newRow("not json") << qint64(6) << QByteArray("/a.png") << U() << U() << U() << U()
                                  << U();
        QTest::newRow("array content")
            << qint64(6) << QByteArray(R"([{"url":"/a.png"}])") << U() << U() << U() << U() << U();
    }
    void urls() {
        QFETCH(qint64, ct);
        QFETCH(QByteArray, content);
        const ChatMessage m = withContent(ct, content);
        QTEST(m.imageURL(), "image");
        QTEST(m.videoURL(), "video");
        QTEST(m.videoCoverURL(), "cover");
        QTEST(m.voiceURL(), "voice");
        QTEST(m.fileURL(), "file");
    }

    // Only code 4 has a voice length. seconds is preferred over duration.
    void voiceSeconds_data() {
        QTest::addColumn<qint64>("ct");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<std::optional<qint64>>("expected");
        using I = std::optional<qint64>;
        QTest::newRow("seconds") << qint64(4) << QByteArray(R"({"seconds":7,"duration":9})")
                                 << I(7);
        QTest::newRow("duration") << qint64(4) << QByteArray(R"({"duration":4})") << I(4);
        QTest::newRow("unreadable seconds")
            << qint64(4) << QByteArray(R"({"seconds":"x","duration":"4"})") << I(4);
        QTest::newRow("none") << qint64(4) << QByteArray(R"({})") << I();
        QTest::newRow("text message") << qint64(1) << QByteArray(R"({"seconds":7})") << I();
    }
    void voiceSeconds() {
        QFETCH(qint64, ct);
        QFETCH(QByteArray, content);
        QTEST(withContent(ct, content).voiceSeconds(), "expected");
    }

    // Below 1024 the size is shown in whole bytes, below 1048576 in KB with one decimal, and above
    // that in MB.
    void fileSize_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<std::optional<qint64>>("bytes");
        QTest::addColumn<std::optional<QString>>("text");
        using I = std::optional<qint64>;
        using S = std::optional<QString>;
        QTest::newRow("1023") << QByteArray(R"({"size":1023})") << I(1023) << S("1023 B");
        QTest::newRow("1024") << QByteArray(R"({"size":1024})") << I(1024) << S("1.0 KB");
        // 1048575 / 1024 = 1023.999…, which prints as "1024.0 KB". It stays in KB because it is
        // still under 1048576.
        QTest::newRow("1048575") << QByteArray(R"({"size":1048575})") << I(1048575)
                                 << S("1024.0 KB");
        QTest::newRow("1048576") << QByteArray(R"({"size":1048576})") << I(1048576) << S("1.0 MB");
        QTest::newRow("text") << QByteArray(R"({"size":"2048"})") << I(2048) << S("2.0 KB");
        // Numeric text with a leading space is rejected; spaces are not trimmed here.
        QTest::newRow("text with space") << QByteArray(R"({"size":" 2048"})") << I() << S();
        // A fractional number is truncated: 12.9 gives 12 bytes.
        QTest::newRow("double truncates") << QByteArray(R"({"size":12.9})") << I(12) << S("12 B");
        // 1e30 does not fit a 64-bit count, so there is no size.
        QTest::newRow("double too large") << QByteArray(R"({"size":1e30})") << I() << S();
        QTest::newRow("boolean") << QByteArray(R"({"size":true})") << I() << S();
        // A negative size is kept and shown in bytes.
        QTest::newRow("negative") << QByteArray(R"({"size":-5})") << I(-5) << S("-5 B");
        // The largest 64-bit value over 1048576 is 2^63 / 2^20 = 2^43 = 8796093022208 MB.
        QTest::newRow("largest") << QByteArray(R"({"size":"9223372036854775807"})")
                                 << I(std::numeric_limits<qint64>::max())
                                 << S("8796093022208.0 MB");
        QTest::newRow("missing") << QByteArray(R"({"filename":"a"})") << I() << S();
    }
    void fileSize() {
        QFETCH(QByteArray, content);
        // Size and name ignore the kind.
        const ChatMessage m = withContent(1, content);
        QTEST(m.fileBytes(), "bytes");
        QTEST(m.fileSizeText(), "text");
    }

    // fileName reads only a string filename, regardless of code (6 works). A numeric filename or
    // non-JSON content gives nothing.
    void fileName() {
        QCOMPARE(withContent(6, R"({"filename":"a.pdf"})").fileName(),
                 std::optional<QString>("a.pdf"));
        QCOMPARE(withContent(3, R"({"filename":12})").fileName(), std::nullopt);
        QCOMPARE(withContent(3, "nope").fileName(), std::nullopt);
    }

    // Sticker sizes (code 15). A side over 120 scales both sides by one factor: 48×480 × 0.25 =
    // 12×120. A size that already fits is kept but raised to at least 24 per side: 30×20 becomes
    // 30×24.
    void emotion_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("pixelWidth");
        QTest::addColumn<qint64>("pixelHeight");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("tall") << QByteArray(R"({"width":48,"height":480})") << qint64(48)
                              << qint64(480) << QSizeF(12, 120);
        QTest::newRow("tiny") << QByteArray(R"({"width":10,"height":10})") << qint64(10)
                              << qint64(10) << QSizeF(24, 24);
        QTest::newRow("small") << QByteArray(R"({"width":30,"height":20})") << qint64(30)
                               << qint64(20) << QSizeF(30, 24);
        // Missing or unreadable sizes default to 120×120 pixels.
        QTest::newRow("no sizes") << QByteArray("{}") << qint64(120) << qint64(120)
                                  << QSizeF(120, 120);
        QTest::newRow("not json") << QByteArray("x") << qint64(120) << qint64(120)
                                  << QSizeF(120, 120);
        // Zero and negative sides are read as 1 pixel, then shown at 24.
        QTest::newRow("zero and negative")
            << QByteArray(R"({"width":0,"height":-9})") << qint64(1) << qint64(1) << QSizeF(24, 24);
        // Sizes given as text are read; 600×300 scales by 0.2 to 120×60.
        QTest::newRow("wide text sizes") << QByteArray(R"({"width":"600","height":"300"})")
                                         << qint64(600) << qint64(300) << QSizeF(120, 60);
        // A width of 2^63 − 1 scales the 1-pixel height to about 1.3e-17, which is why emotion()
        // compares height with a tolerance.
        QTest::newRow("huge") << QByteArray(R"({"width":9223372036854775807,"height":1})")
                              << std::numeric_limits<qint64>::max() << qint64(1) << QSizeF(120, 0);
    }
    void emotion() {
        QFETCH(QByteArray, content);
        QFETCH(qint64, pixelWidth);
        QFETCH(qint64, pixelHeight);
        QFETCH(QSizeF, size);
        const ChatMessage m = withContent(15, content);
        // Raw pixel sizes are compared before any scaling.
        QCOMPARE(m.emotionPixelSize(), std::make_pair(pixelWidth, pixelHeight));
        QCOMPARE(m.emotionSize().width(), size.width());
        // The tolerance lets the near-zero height of the "huge" row equal 0.
        QVERIFY(qAbs(m.emotionSize().height() - size.height()) < 1e-9);
    }

    // A string emotion key wins over url, and a non-string emotion falls back to url. Only code 15
    // has a path, and a blank path gives nothing.
    void emotionPath_data() {
        QTest::addColumn<qint64>("ct");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<std::optional<QString>>("expected");
        using S = std::optional<QString>;
        QTest::newRow("emotion key")
            << qint64(15) << QByteArray(R"({"emotion":"e/1.gif","url":"/u.gif"})") << S("/e/1.gif");
        QTest::newRow("url on resource server")
            << qint64(15) << QByteArray("{\"url\":\"https://res.example.com/s/2.gif?x=1\"}")
            << S("/s/2.gif");
        QTest::newRow("numeric emotion")
            << qint64(15) << QByteArray(R"({"emotion":3,"url":"/u.gif"})") << S("/u.gif");
        QTest::newRow("not a sticker") << qint64(6) << QByteArray(R"({"emotion":"e.gif"})") << S();
        QTest::newRow("blank") << qint64(15) << QByteArray(R"({"emotion":"  "})") << S();
    }
    void emotionPath() {
        QFETCH(qint64, ct);
        QFETCH(QByteArray, content);
        QTEST(withContent(ct, content).emotionRelativePath(), "expected");
    }

    // Only code 9 with JSON content yields a card. name stands in for bizname when bizname is
    // absent, and cardtype defaults to 1.
    void cardInfo() {
        QCOMPARE(withContent(9, "not json").cardInfo(), std::nullopt);
        QCOMPARE(withContent(6, R"({"name":"x"})").cardInfo(), std::nullopt);
        auto card = withContent(9, R"({"name":"Team"})").cardInfo();
        QVERIFY(card);
        QCOMPARE(card->bizname, std::optional<QString>("Team"));
        QCOMPARE(card->cardtype, 1);
        QCOMPARE(card->bizid, std::nullopt);
        // bizname wins over name, avatar fills bizavatar, and cardtype given as text "8" is read
        // as a number.
        card = withContent(
                   9, R"({"bizid":" 12 ","bizname":"B","name":"N","avatar":"a","cardtype":"8"})")
                   .cardInfo();
        QVERIFY(card);
        QCOMPARE(card->bizname, std::optional<QString>("B"));
        QCOMPARE(card->bizavatar, std::optional<QString>("a"));
        QCOMPARE(card->cardtype, 8);
        QCOMPARE(card->bizIdValue(), std::optional<qint64>(12));
        // A numeric bizid is stored as the text "12".
        card = withContent(9, R"({"bizid":12})").cardInfo();
        QCOMPARE(card->bizid, std::optional<QString>("12"));
    }

    // bizIdValue trims spaces and accepts a sign. Letters, blank text, an absent value and
    // overflow beyond 64 bits give nothing.
    void bizIdValue_data() {
        QTest::addColumn<std::optional<QString>>("bizid");
        QTest::addColumn<std::optional<qint64>>("expected");
        using S = std::optional<QString>;
        using I = std::optional<qint64>;
        QTest::newRow("spaces") << S(" 12 ") << I(12);
        QTest::newRow("letter") << S("12a") << I();
        QTest::newRow("negative") << S("-3") << I(-3);
        QTest::newRow("blank") << S("  ") << I();
        QTest::newRow("absent") << S() << I();
        QTest::newRow("overflow") << S("99999999999999999999") << I();
    }
    void bizIdValue() {
        QFETCH(std::optional<QString>, bizid);
        MsgCardInfo card;
        card.bizid = bizid;
        QTEST(card.bizIdValue(), "expected");
    }

    // lat given as text is parsed, and a numeric address becomes the text "7". url resolves
    // against kRes to fill coverURL, and name fills title.
    void locationInfo() {
        const auto info =
            withContent(
                14, R"({"lat":"31.2","lng":121.5,"url":"maps/c.png","name":"Bund","address":7})")
                .locationInfo();
        QVERIFY(info);
        QCOMPARE(info->lat, std::optional<double>(31.2));
        QCOMPARE(info->lng, std::optional<double>(121.5));
        QCOMPARE(info->coverURL, res("/maps/c.png"));
        QCOMPARE(info->title, std::optional<QString>("Bund"));
        QCOMPARE(info->address, std::optional<QString>("7"));
        // Non-JSON content and codes other than 14 give no location.
        QCOMPARE(withContent(14, "x").locationInfo(), std::nullopt);
        QCOMPARE(withContent(1, "{}").locationInfo(), std::nullopt);
    }

    // Latitude text must be a number from its first character to its last: a sign and an exponent
    // are allowed, surrounding whitespace is not.
    void coordinates_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<std::optional<double>>("lat");
        using D = std::optional<double>;
        QTest::newRow("number") << QByteArray(R"({"lat":31.25})") << D(31.25);
        QTest::newRow("integer") << QByteArray(R"({"lat":31})") << D(31);
        QTest::newRow("text") << QByteArray(R"({"lat":"-31.25"})") << D(-31.25);
        QTest::newRow("text plus") << QByteArray(R"({"lat":"+1.5"})") << D(1.5);
        QTest::newRow("text exponent") << QByteArray(R"({"lat":"1e2"})") << D(100);
        QTest::newRow("leading space") << QByteArray(R"({"lat":" 31.2"})") << D();
        QTest::newRow("trailing junk") << QByteArray(R"({"lat":"31.2x"})") << D();
        QTest::newRow("trailing space") << QByteArray(R"({"lat":"31.2 "})") << D();
        QTest::newRow("comma decimal") << QByteArray(R"({"lat":"31,2"})") << D();
        // 1e999 is out of double range, so there is no latitude.
        QTest::newRow("out of range") << QByteArray(R"({"lat":"1e999"})") << D();
        // The C conversion also reads hexadecimal floating-point text.
        QTest::newRow("hexadecimal text") << QByteArray(R"({"lat":"0x1Fp-1"})") << D(15.5);
        // Hexadecimal text with a sign is read as well: "-0x10" is -16.
        QTest::newRow("signed hexadecimal") << QByteArray(R"({"lat":"-0x10"})") << D(-16);
        QTest::newRow("leading tab") << QByteArray("{\"lat\":\"\\t1\"}") << D();
        QTest::newRow("empty") << QByteArray(R"({"lat":""})") << D();
        // A boolean true is read as 1 here, unlike fileSize, where a boolean gives nothing.
        QTest::newRow("boolean") << QByteArray(R"({"lat":true})") << D(1);
        QTest::newRow("object") << QByteArray(R"({"lat":{}})") << D();
        // Fullwidth digits are rejected.
        QTest::newRow("wide digits") << QByteArray(R"({"lat":"３１"})") << D();
    }
    void coordinates() {
        QFETCH(QByteArray, content);
        const auto info = withContent(14, content).locationInfo();
        // A location record exists for every row because every content is a JSON object; only lat
        // varies.
        QVERIFY(info);
        QTEST(info->lat, "lat");
    }

    // The session id is read from either spelling of the key, as text or as a number, and only for
    // code 14.
    void shareLocation() {
        QCOMPARE(withContent(14, R"({"shareSessionId":"55"})").shareLocationSessionId(),
                 std::optional<qint64>(55));
        QCOMPARE(withContent(14, R"({"sharesessionid":56})").shareLocationSessionId(),
                 std::optional<qint64>(56));
        QCOMPARE(withContent(14, R"({})").shareLocationSessionId(), std::nullopt);
        QCOMPARE(withContent(1, R"({"shareSessionId":1})").shareLocationSessionId(), std::nullopt);
    }

    // Codes 10 and 11 are calls. Code 11 is treated as video when calltype is 10 or type is "2".
    // duration is in milliseconds and hanguptype is optional.
    void callInfo_data() {
        QTest::addColumn<qint64>("ct");
        QTest::addColumn<std::optional<QString>>("content");
        QTest::addColumn<bool>("video");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<std::optional<qint64>>("hangup");
        using S = std::optional<QString>;
        using I = std::optional<qint64>;
        QTest::newRow("voice marked video")
            << qint64(11) << S(R"({"calltype":10})") << true << qint64(0) << I();
        QTest::newRow("voice type 2")
            << qint64(11) << S(R"({"type":"2"})") << true << qint64(0) << I();
        // Code 10 with no content still yields a call record, marked as video.
        QTest::newRow("video without content") << qint64(10) << S() << true << qint64(0) << I();
        QTest::newRow("voice") << qint64(11) << S(R"({"duration":61000,"hanguptype":3})") << false
                               << qint64(61000) << I(3);
        QTest::newRow("text duration")
            << qint64(11) << S(R"({"duration":"4500"})") << false << qint64(4500) << I();
        // Duration text must be a whole number; "4.5" leaves the duration at 0.
        QTest::newRow("bad text duration")
            << qint64(11) << S(R"({"duration":"4.5"})") << false << qint64(0) << I();
        // A fractional number also gives 0, unlike fileSize, which truncates 12.9 to 12.
        QTest::newRow("fraction duration")
            << qint64(11) << S(R"({"duration":4500.5})") << false << qint64(0) << I();
        QTest::newRow("huge duration")
            << qint64(11) << S(R"({"duration":1e300})") << false << qint64(0) << I();
        // Non-JSON content on code 11 still yields a call record with default fields.
        QTest::newRow("not json") << qint64(11) << S("x") << false << qint64(0) << I();
    }
    void callInfo() {
        QFETCH(qint64, ct);
        QFETCH(std::optional<QString>, content);
        ChatMessage m;
        m.ct = ct;
        m.c = content;
        const auto info = m.callInfo();
        QVERIFY(info);
        QTEST(info->isVideo, "video");
        QTEST(info->duration, "duration");
        QTEST(info->hangupType, "hangup");
    }

    // durationText shows whole minutes and seconds with no hour field. 999 ms rounds down to
    // "0:00", and 3605000 ms is 3605 s, shown as "60:05".
    void callDuration_data() {
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QString>("expected");
        // Zero or negative durations give the not-connected text instead of a time.
        QTest::newRow("not connected") << qint64(0) << "未接通";
        QTest::newRow("negative") << qint64(-5) << "未接通";
        QTest::newRow("under a second") << qint64(999) << "0:00";
        QTest::newRow("61 s") << qint64(61000) << "1:01";
        QTest::newRow("long") << qint64(3600000 + 5000) << "60:05";
        // 9223372036854775807 ms / 1000 = 9223372036854775 s, which is 153722867280912 minutes and
        // 55 seconds.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "153722867280912:55";
    }
    void callDuration() {
        QFETCH(qint64, duration);
        MsgCallInfo info;
        info.duration = duration;
        QTEST(info.durationText(), "expected");
    }

    // Codes other than 10 and 11, or no code at all, give no call record.
    void callInfoOnlyForCalls() {
        QCOMPARE(withContent(1, "{}").callInfo(), std::nullopt);
        ChatMessage noCode;
        QCOMPARE(noCode.callInfo(), std::nullopt);
    }

    // A red packet (code 12) needs JSON content. Missing or unreadable text gives nothing, and
    // "{}" gives empty strings, mode 1 and status "SEND".
    void payloadRecords() {
        ChatMessage red;
        red.ct = 12;
        QCOMPARE(red.redPacketInfo(), std::nullopt);
        red.c = QStringLiteral("not json");
        QCOMPARE(red.redPacketInfo(), std::nullopt);
        red.c = QStringLiteral("{}");
        const auto packet = red.redPacketInfo();
        QVERIFY(packet);
        QCOMPARE(packet->serialnumber, QString());
        QCOMPARE(packet->text, QString());
        QCOMPARE(packet->mode, 1);
        QCOMPARE(packet->status, QStringLiteral("SEND"));

        // A transfer (code 16) with no content still yields a default record with amount 0.
        ChatMessage transfer;
        transfer.ct = 16;
        QCOMPARE(transfer.transferInfo(), std::optional<MsgTransferInfo>(MsgTransferInfo{}));
        QCOMPARE(transfer.transferInfo()->amount, 0);

        // A merged forward (code 17) with array content still yields a record with the default
        // title, count 0 and an empty summary.
        ChatMessage merged;
        merged.ct = 17;
        merged.c = QStringLiteral("[1,2]");
        const auto forward = merged.forwardInfo();
        QVERIFY(forward);
        QCOMPARE(forward->title, QStringLiteral("聊天记录"));
        QCOMPARE(forward->count, 0);
        QCOMPARE(forward->summary, QString());

        // The three record getters give nothing for a text message.
        QCOMPARE(withContent(1, "{}").redPacketInfo(), std::nullopt);
        QCOMPARE(withContent(1, "{}").transferInfo(), std::nullopt);
        QCOMPARE(withContent(1, "{}").forwardInfo(), std::nullopt);
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMessageMedia)
#include "test_message_media.moc"
