/*
 * Checks how each kind of chat message body is chosen, sized, clicked, described and painted.
 * messageBodyFor picks a body by ct and content. sizeFor gives its size, and paint and actionAt
 * take that size together with a BodyContext. The context can carry a picture loader, a voice
 * player, a row key and a width limit. A fake HTTP server, started once in initTestCase, serves a
 * tall red PNG, a missing picture and a short voice file. Test functions run in declaration order
 * and share that server, so the request count checked for the tall picture covers the whole run up
 * to that test. The last test also saves a sheet of every body as an image beside the executable.
 */
#include "platform/url_opener.h"
#include "services/avatars/remote_picture_loader.h"
#include "services/media/voice_player.h"
#include "storage/app_cache.h"
#include "support/test_env.h"
#include "views/chat/bubbles/call_record_body.h"
#include "views/chat/bubbles/card_body.h"
#include "views/chat/bubbles/chat_record_body.h"
#include "views/chat/bubbles/file_body.h"
#include "views/chat/bubbles/image_body.h"
#include "views/chat/bubbles/location_body.h"
#include "views/chat/bubbles/red_packet_body.h"
#include "views/chat/bubbles/relay_body.h"
#include "views/chat/bubbles/sticker_body.h"
#include "views/chat/bubbles/transfer_body.h"
#include "views/chat/bubbles/video_body.h"
#include "views/chat/bubbles/voice_body.h"

#include <fakezorq/fake_zorq.h>

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <typeinfo>

using namespace kivo;

// Registers ChatMessage so that whole messages can be QTest data columns.
Q_DECLARE_METATYPE(kivo::ChatMessage)

namespace {

// Builds a message from JSON with the given mid, a time and uid 5. The content object is
// serialized into c, and ct is omitted when not given. If parsing fails, value_or yields an empty
// ChatMessage rather than stopping the test.
ChatMessage message(std::optional<qint64> ct, const QJsonObject& content, qint64 mid = 7) {
    QJsonObject object{{"mid", mid}, {"t", "2025-03-01 12:00:00"}, {"uid", 5}};
    if (ct) object.insert("ct", *ct);
    object.insert("c", QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
    const auto built = ChatMessage::from(object);
    return built.value_or(ChatMessage{});
}

// Unlike message(), puts the text into c as is and sets no uid. ct defaults to 1, the text kind,
// and std::nullopt leaves ct out.
ChatMessage textMessage(const QString& text, std::optional<qint64> ct = 1) {
    QJsonObject object{{"mid", 3}, {"t", "2025-03-01 12:00:00"}, {"c", text}};
    if (ct) object.insert("ct", *ct);
    return ChatMessage::from(object).value_or(ChatMessage{});
}

// Encodes a solid-colour picture as PNG bytes for the server to serve. The same call later gives
// the expected size of the cached copy.
QByteArray png(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Paints a body at its own size with a 4-pixel margin on every side. The fill colour is the one
// that pixelsNot and the corner checks treat as background.
QImage paintBody(const MessageBody& body, const ChatMessage& m, const BodyContext& context) {
    const QSize size = body.sizeFor(m, context);
    QImage image(size + QSize(8, 8), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(237, 237, 239));
    QPainter painter(&image);
    body.paint(&painter, QRect(QPoint(4, 4), size), m, context);
    return image;
}

// Counts pixels that differ from the background. Checks use it to tell whether anything was drawn
// in a region.
int pixelsNot(const QImage& image, QColor background) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background) ++count;
    return count;
}

// A clip player that starts at once.
class StartingClipPlayer : public AudioClipPlayer {
public:
    // Emits started on a later event-loop pass, never inside play, so the player sees the clip
    // start after play returns.
    void play(const QByteArray&) override {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT started(); }, Qt::QueuedConnection);
    }
    // Stopping does nothing here, so a stopped state comes from VoicePlayer alone.
    void stop() override {}
};

// A relay payload with status 1, the open state in the relayState rows, a non-empty example line
// and three items.
const QJsonObject kRelay{{"groupRelay", true},   {"relayid", "r1"}, {"title", "午饭"},
                         {"example", "1. 张三"}, {"status", 1},     {"itemCount", 3}};

} // namespace

class TestMessageBodies : public QObject {
    Q_OBJECT

    test::TestEnvironment m_env;
    // Started in initTestCase and shared by every test. callCount at the end of the cache test
    // depends on the requests made up to that point.
    fakezorq::FakeZorq m_server;

    // Turns a path into an absolute address on the fake server, because the bodies and loaders
    // need full URLs.
    QString url(const QString& path) const {
        return m_server.baseUrl().resolved(QUrl(path)).toString();
    }

private Q_SLOTS:
    void initTestCase() {
        qRegisterMetaType<QSet<qint64>>();
        QVERIFY(m_server.start());
        // A 100 by 200 red PNG that the image tests expect to shape the row. It is sent with a
        // cache header.
        m_server.setReply("/img/tall.png",
                          fakezorq::Reply::raw(200, png(100, 200, Qt::red), "image/png")
                              .withHeader("Cache-Control", "max-age=3600"));
        // A 404 response, so that both picture bodies take their failure path.
        m_server.setReply("/img/broken.png", fakezorq::Reply::raw(404, "gone"));
        m_server.setReply("/voice/a.wav", fakezorq::Reply::raw(200, "RIFF", "audio/wav"));
    }

    // A relay payload becomes a RelayBody under ct 1, under no ct and under an unknown ct, but
    // stays an ImageBody under 6. Text that merely looks like JSON gets no special body, and
    // neither does a link. An empty expected name means messageBodyFor must return null.
    void registryPicksTheBodyByKind_data() {
        QTest::addColumn<ChatMessage>("message");
        QTest::addColumn<QString>("body");
        QTest::newRow("plain text") << textMessage("你好") << QString();
        QTest::newRow("text that looks like JSON") << textMessage("{\"a\":1}") << QString();
        QTest::newRow("relay as text") << message(1, kRelay) << "RelayBody";
        QTest::newRow("relay without ct") << message(std::nullopt, kRelay) << "RelayBody";
        QTest::newRow("relay with an unknown ct") << message(99, kRelay) << "RelayBody";
        QTest::newRow("relay payload in an image") << message(6, kRelay) << "ImageBody";
        QTest::newRow("sticker") << message(15, {}) << "StickerBody";
        QTest::newRow("voice") << message(4, {}) << "VoiceBody";
        QTest::newRow("video") << message(5, {}) << "VideoBody";
        QTest::newRow("file") << message(3, {}) << "FileBody";
        QTest::newRow("red packet") << message(12, {}) << "RedPacketBody";
        QTest::newRow("transfer") << message(16, {}) << "TransferBody";
        QTest::newRow("location") << message(14, {}) << "LocationBody";
        QTest::newRow("video call") << message(10, {}) << "CallRecordBody";
        QTest::newRow("voice call") << message(11, {}) << "CallRecordBody";
        QTest::newRow("chat record") << message(17, {}) << "ChatRecordBody";
        QTest::newRow("card") << message(9, {}) << "CardBody";
        QTest::newRow("link") << message(2, {}) << QString();
    }
    void registryPicksTheBodyByKind() {
        QFETCH(ChatMessage, message);
        QFETCH(QString, body);
        const MessageBody* found = messageBodyFor(message);
        // typeid names may be mangled, but they contain the class name, so a substring match
        // identifies the body type.
        QCOMPARE(found ? QString::fromLatin1(typeid(*found).name()).contains(body) : false,
                 !body.isEmpty());
        if (body.isEmpty()) QCOMPARE(found, nullptr);
    }

    void stickerSize_data() {
        QTest::addColumn<QJsonObject>("content");
        QTest::addColumn<QSize>("size");
        // Sticker sizes keep the aspect ratio with the longer side at 120. 600 by 300 gives 120 by
        // 60, and 10 by 10 is raised to the 24 by 24 minimum. No size at all gives 120 by 120.
        QTest::newRow("600 x 300")
            << QJsonObject{{"emotion", "/e/a.gif"}, {"width", 600}, {"height", 300}}
            << QSize(120, 60);
        QTest::newRow("10 x 10") << QJsonObject{{"emotion", "/e/a.gif"},
                                                {"width", 10},
                                                {"height", 10}}
                                 << QSize(24, 24);
        QTest::newRow("no size") << QJsonObject{{"emotion", "/e/a.gif"}} << QSize(120, 120);
    }
    void stickerSize() {
        QFETCH(QJsonObject, content);
        QFETCH(QSize, size);
        QCOMPARE(StickerBody().sizeFor(message(15, content), {}), size);
    }

    // The image's longer side is scaled to 220, and a non-zero maxWidth also caps the width. 1000
    // by 2000 gives 110 by 220. Capped at 100, it gives 100 by 200. A 50 by 50 picture is scaled
    // up to 220 by 220.
    void imageBound_data() {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("portrait") << QSize(1000, 2000) << 0 << QSize(110, 220);
        QTest::newRow("landscape") << QSize(2000, 1000) << 600 << QSize(220, 110);
        QTest::newRow("narrow row") << QSize(1000, 2000) << 100 << QSize(100, 200);
        QTest::newRow("small picture") << QSize(50, 50) << 0 << QSize(220, 220);
    }
    void imageBound() {
        QFETCH(QSize, natural);
        QFETCH(int, maxWidth);
        QFETCH(QSize, shown);
        QCOMPARE(ImageBody::fittedSize(natural, maxWidth), shown);
    }

    // The rows fit a width of 60 plus 6 per second, clamped to 80 through 220. 4 s gives 84, 26 s
    // gives 216, 27 s would give 222 and is clamped to 220, and 0 or negative seconds give 80.
    void voiceWidth_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("width");
        const std::initializer_list<std::pair<int, int>> table = {
            {1, 80}, {3, 80}, {4, 84}, {26, 216}, {27, 220}, {30, 220}, {0, 80}, {-5, 80}};
        for (const auto& [s, w] : table)
            QTest::addRow("%d s", s) << qint64(s) << w;
        // The largest qint64 must also come out at 220 rather than overflow into a small or
        // negative width.
        QTest::newRow("huge") << std::numeric_limits<qint64>::max() << 220;
    }
    void voiceWidth() {
        QFETCH(qint64, seconds);
        QFETCH(int, width);
        QCOMPARE(VoiceBody::widthFor(seconds), width);
    }

    // With no seconds field, the voice counts as one second and so gets the minimum width of 80.
    void voiceWithoutLengthShowsOneSecond() {
        const ChatMessage m = message(4, {{"url", url("/voice/a.wav")}});
        QCOMPARE(VoiceBody::secondsOf(m), qint64(1));
        QCOMPARE(VoiceBody().sizeFor(m, {}).width(), 80);
    }

    // Without a player in the context, a click does nothing. Once one is set, the same click
    // yields PlayVoice with the clip's URL. isPlaying and the painted icon follow the player's
    // current URL. A second playRemote of the same URL stops the clip.
    void voiceFollowsThePlayer() {
        VoicePlayer player([] { return std::make_unique<StartingClipPlayer>(); });
        const ChatMessage m = message(4, {{"url", url("/voice/a.wav")}, {"seconds", 5}});
        BodyContext context;
        QCOMPARE(VoiceBody().actionAt({1, 1}, {90, 20}, m, context).kind, BodyAction::Kind::None);
        context.player = &player;
        const BodyAction action = VoiceBody().actionAt({1, 1}, {90, 20}, m, context);
        QCOMPARE(action.kind, BodyAction::Kind::PlayVoice);
        QVERIFY(!VoiceBody::isPlaying(m, context));
        // The first painting serves as the stopped-state baseline for both later comparisons.
        const QImage still = paintBody(VoiceBody(), m, context);

        QSignalSpy changed(&player, &VoicePlayer::playingURLChanged);
        player.playRemote(action.url);
        // Started arrives only on a later event-loop pass, so the test polls instead of checking
        // at once.
        QTRY_VERIFY_WITH_TIMEOUT(VoiceBody::isPlaying(m, context), 10000);
        QVERIFY(paintBody(VoiceBody(), m, context) != still);
        // A second click on the playing clip stops it, and the icon returns.
        player.playRemote(action.url);
        QTRY_VERIFY_WITH_TIMEOUT(!VoiceBody::isPlaying(m, context), 10000);
        // The stopped painting must match the baseline pixel for pixel.
        QCOMPARE(paintBody(VoiceBody(), m, context), still);
    }

    // Uses 30 s, the widest voice body, so both sides have room. An own body leaves its left 60
    // columns blank and draws on the right, and a peer's body does the reverse.
    void ownVoiceSitsRight() {
        const ChatMessage m = message(4, {{"url", url("/voice/a.wav")}, {"seconds", 30}});
        BodyContext mine;
        mine.isMine = true;
        const QImage right = paintBody(VoiceBody(), m, mine);
        const QImage left = paintBody(VoiceBody(), m, {});
        const QColor bg(237, 237, 239);
        QCOMPARE(pixelsNot(right.copy(0, 0, 60, right.height()), bg), 0);
        QVERIFY(pixelsNot(right.copy(right.width() - 60, 0, 60, right.height()), bg) > 0);
        QVERIFY(pixelsNot(left.copy(0, 0, 60, left.height()), bg) > 0);
        QCOMPARE(pixelsNot(left.copy(left.width() - 60, 0, 60, left.height()), bg), 0);
    }

    void clicks_data() {
        QTest::addColumn<ChatMessage>("message");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        using K = BodyAction::Kind;
        QTest::newRow("video") << message(5, {{"url", "https://r.example/v.mp4"}})
                               << int(K::PlayVideo) << "https://r.example/v.mp4" << QString();
        QTest::newRow("video without url")
            << message(5, {}) << int(K::None) << QString() << QString();
        QTest::newRow("file") << message(3, {{"url", "https://r.example/f"}, {"filename", "a.pdf"}})
                              << int(K::OpenFile) << "https://r.example/f"
                              << "a.pdf";
        // A file without a name still opens, under the default name "file". A file without a URL
        // does nothing.
        QTest::newRow("file without name") << message(3, {{"url", "https://r.example/f"}})
                                           << int(K::OpenFile) << "https://r.example/f"
                                           << "file";
        QTest::newRow("file without url")
            << message(3, {}) << int(K::None) << QString() << QString();
        QTest::newRow("red packet")
            << message(12, {{"text", "hi"}}) << int(K::OpenRedPacket) << QString() << QString();
        // A red packet opens even when its content cannot be read.
        QTest::newRow("unreadable red packet")
            << message(12, {}) << int(K::OpenRedPacket) << QString() << QString();
        QTest::newRow("transfer") << message(16, {}) << int(K::ReceiveTransfer) << QString()
                                  << QString();
        QTest::newRow("relay") << message(1, kRelay) << int(K::OpenRelay) << QString() << QString();
        // A static location opens a map link, and the whole longitude 121 is written as 121.0. A
        // missing longitude or a latitude of 91 gives no action.
        QTest::newRow("static location")
            << message(14, {{"title", "人民广场"}, {"lat", 31.2304}, {"lng", 121}})
            << int(K::OpenStaticLocation) << "https://maps.google.com/?ll=31.2304,121.0"
            << QString();
        QTest::newRow("location without longitude")
            << message(14, {{"lat", 31.2}}) << int(K::None) << QString() << QString();
        QTest::newRow("location out of range")
            << message(14, {{"lat", 91}, {"lng", 10}}) << int(K::None) << QString() << QString();
        // With shareSessionId present, the click joins live sharing instead, even though
        // coordinates and a cover are also given.
        QTest::newRow("live location with a cover")
            << message(14, {{"lat", 31.2},
                            {"lng", 121},
                            {"shareSessionId", 88},
                            {"coverurl", "https://r.example/map.png"}})
            << int(K::JoinLiveLocation) << QString() << QString();
        QTest::newRow("card") << message(9, {{"bizid", "9"}, {"cardtype", 8}}) << int(K::OpenCard)
                              << QString() << QString();
        // A card whose content is not JSON gives no action.
        QTest::newRow("unreadable card")
            << textMessage("not a card", 9) << int(K::None) << QString() << QString();
        QTest::newRow("sticker") << message(15, {{"emotion", "/e/a.gif"}}) << int(K::None)
                                 << QString() << QString();
        QTest::newRow("call record")
            << message(11, {{"duration", 5000}}) << int(K::None) << QString() << QString();
        QTest::newRow("chat record")
            << message(17, {{"title", "记录"}}) << int(K::None) << QString() << QString();
    }
    void clicks() {
        QFETCH(ChatMessage, message);
        QFETCH(int, kind);
        QFETCH(QString, url);
        QFETCH(QString, name);
        const MessageBody* body = messageBodyFor(message);
        QVERIFY(body);
        const QSize size = body->sizeFor(message, {});
        // Clicks the centre of the body at its own size, with an empty context.
        const BodyAction action =
            body->actionAt({size.width() / 2, size.height() / 2}, size, message, {});
        QCOMPARE(int(action.kind), kind);
        QCOMPARE(action.url.toString(), url);
        QCOMPARE(action.name, name);
        // Outside the body nothing happens.
        QCOMPARE(body->actionAt({size.width() + 3, 1}, size, message, {}).kind,
                 BodyAction::Kind::None);
    }

    // Checks that an action carries its payload: the relay's id, the live-location session id and
    // the card type.
    void clickCarriesItsPayload() {
        const BodyAction relay = RelayBody().actionAt({5, 5}, {220, 80}, message(1, kRelay), {});
        QCOMPARE(relay.relay->relayid, QStringLiteral("r1"));
        const BodyAction live =
            LocationBody().actionAt({5, 5}, {236, 100}, message(14, {{"shareSessionId", 88}}), {});
        QCOMPARE(live.sessionId, qint64(88));
        const BodyAction card = CardBody().actionAt(
            {5, 5}, {220, 64}, message(9, {{"bizid", "9"}, {"cardtype", 8}}), {});
        QCOMPARE(card.card->cardtype, qint64(8));
    }

    // Latitudes beyond plus or minus 90 and longitudes beyond plus or minus 180 give no link, as
    // do NaN and infinity. The edges 90 and -180 themselves are accepted. Whole numbers are
    // written with ".0".
    void mapLink_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<QString>("link");
        const QString base = QStringLiteral("https://maps.google.com/?ll=");
        QTest::newRow("whole longitude") << 31.2304 << 121.0 << base + "31.2304,121.0";
        QTest::newRow("negatives") << -33.8688 << -151.5 << base + "-33.8688,-151.5";
        QTest::newRow("zero") << 0.0 << 0.0 << base + "0.0,0.0";
        QTest::newRow("edges") << 90.0 << -180.0 << base + "90.0,-180.0";
        QTest::newRow("latitude past 90") << 90.5 << 0.0 << QString();
        QTest::newRow("longitude past 180") << 0.0 << 181.0 << QString();
        QTest::newRow("not a number") << std::nan("") << 1.0 << QString();
        QTest::newRow("infinite") << 1.0 << std::numeric_limits<double>::infinity() << QString();
    }
    void mapLink() {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(QString, link);
        MsgLocationInfo info;
        info.lat = lat;
        info.lng = lng;
        const auto url = LocationBody::mapLink(info);
        QCOMPARE(url ? url->toString() : QString(), link);
        // The link is one the outside-URL opener hands to the browser.
        if (url) QVERIFY(isOpenableExternalUrl(*url));
    }

    void redPacketState_data() {
        QTest::addColumn<ChatMessage>("message");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<QString>("tip");
        const QString wish = QStringLiteral("恭喜发财，大吉大利");
        // Unreadable content falls back to the normal packet, the default greeting and the claim
        // tooltip. The status is matched without regard to case: "timeout" and "TIMEOUT" both
        // expire, and expiry outranks lucky-draw mode 2. SUCCESS counts as all claimed.
        QTest::newRow("unreadable") << message(12, {}) << "普通红包" << false << wish << "领取红包";
        QTest::newRow("timeout lower case")
            << message(12, {{"status", "timeout"}, {"text", "hi"}}) << "已过期" << true << "hi"
            << "查看红包";
        QTest::newRow("timeout beats lucky draw")
            << message(12, {{"status", "TIMEOUT"}, {"mode", 2}}) << "已过期" << true << wish
            << "查看红包";
        QTest::newRow("all claimed")
            << message(12, {{"status", "SUCCESS"}}) << "已被领完" << true << wish << "查看红包";
        // An empty text falls back to the default greeting, just as a missing one does.
        QTest::newRow("lucky draw") << message(12, {{"mode", 2}, {"text", ""}}) << "拼手气红包"
                                    << false << wish << "领取红包";
        QTest::newRow("normal") << message(12, {{"mode", 1}, {"status", "SEND"}}) << "普通红包"
                                << false << wish << "领取红包";
    }
    void redPacketState() {
        QFETCH(ChatMessage, message);
        QFETCH(QString, status);
        QFETCH(bool, finished);
        QFETCH(QString, greeting);
        QFETCH(QString, tip);
        const auto info = message.redPacketInfo();
        QCOMPARE(RedPacketBody::stateOf(info), (RedPacketBody::State{status, finished}));
        QCOMPARE(RedPacketBody::greetingOf(info), greeting);
        QCOMPARE(RedPacketBody().toolTip(message), tip);
        // Finished packets are painted darker.
        const QImage shot = paintBody(RedPacketBody(), message, {});
        // Samples a point 20 pixels from the right and 8 from the bottom, inside the body. Its red
        // channel is below 150 exactly when the packet is finished.
        const QColor corner = shot.pixelColor(shot.width() - 20, shot.height() - 8);
        QCOMPARE(corner.red() < 150, finished);
    }

    void transfer_data() {
        QTest::addColumn<ChatMessage>("message");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("line");
        // Amounts are in fen, formatted with two decimals. 1 gives ¥0.01, 250 gives ¥2.50, and
        // 123456789012 gives ¥1234567890.12 without losing digits.
        QTest::newRow("unreadable") << message(16, {}) << "¥0.00"
                                    << "待收款";
        QTest::newRow("one fen") << message(16, {{"amount", 1}, {"status", 1}}) << "¥0.01"
                                 << "待收款";
        QTest::newRow("250 fen") << message(16, {{"amount", 250}, {"status", 2}}) << "¥2.50"
                                 << "已收款";
        // A remark replaces the status line. Without one, status 1 or a missing status shows as
        // pending, 2 as received, 4 and 5 as returned, and any other value as the generic line.
        QTest::newRow("remark wins")
            << message(16, {{"amount", 100}, {"status", 5}, {"remark", "房租"}}) << "¥1.00"
            << "房租";
        QTest::newRow("returned") << message(16, {{"amount", 100}, {"status", 5}}) << "¥1.00"
                                  << "已退还";
        QTest::newRow("returned 4") << message(16, {{"amount", 100}, {"status", 4}}) << "¥1.00"
                                    << "已退还";
        QTest::newRow("other status") << message(16, {{"amount", 100}, {"status", 3}}) << "¥1.00"
                                      << "转账";
        QTest::newRow("large") << message(16, {{"amount", qint64(123456789012)}})
                               << "¥1234567890.12"
                               << "待收款";
    }
    void transfer() {
        QFETCH(ChatMessage, message);
        QFETCH(QString, amount);
        QFETCH(QString, line);
        QCOMPARE(TransferBody::amountText(message.transferInfo()), amount);
        QCOMPARE(TransferBody::statusLineOf(message.transferInfo()), line);
    }

    void transferWithoutInfo() {
        // With no info at all, the amount shows as zero and the line is the generic one.
        QCOMPARE(TransferBody::amountText(std::nullopt), QStringLiteral("¥0.00"));
        QCOMPARE(TransferBody::statusLineOf(std::nullopt), QStringLiteral("转账"));
    }

    void relayState_data() {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("line");
        // An open relay shows its count, even when it is 0. An ended relay, status 2, shows only
        // the ended text.
        QTest::newRow("open, nobody") << qint64(1) << qint64(0) << "进行中 · 0 人";
        QTest::newRow("open") << qint64(1) << qint64(12) << "进行中 · 12 人";
        QTest::newRow("ended") << qint64(2) << qint64(12) << "已结束";
    }
    void relayState() {
        QFETCH(qint64, status);
        QFETCH(qint64, count);
        QFETCH(QString, line);
        GroupRelayPayload relay;
        relay.status = status;
        relay.itemCount = count;
        QCOMPARE(RelayBody::stateLineOf(relay), line);
    }

    // Emptying the example line makes the relay body shorter, while its width stays 220.
    void relayWithoutExampleIsShorter() {
        QJsonObject bare = kRelay;
        bare.insert("example", "");
        const int with = RelayBody().sizeFor(message(1, kRelay), {}).height();
        const int without = RelayBody().sizeFor(message(1, bare), {}).height();
        QVERIFY(without < with);
        QCOMPARE(RelayBody().sizeFor(message(1, bare), {}).width(), 220);
    }

    void cardKind_data() {
        QTest::addColumn<ChatMessage>("message");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("chevron");
        // Card types 2, 3, 4, 5 and 8 each get their own label. Type 7 and an unreadable card get
        // the personal label. Only types 4 and 5 show a chevron. Without bizname, the name falls
        // back to "名片".
        QTest::newRow("group") << message(9, {{"cardtype", 2}, {"bizname", "群"}}) << "群名片"
                               << "群" << false;
        QTest::newRow("channel") << message(9, {{"cardtype", 3}}) << "视频号"
                                 << "名片" << false;
        QTest::newRow("account") << message(9, {{"cardtype", 4}}) << "公众号"
                                 << "名片" << true;
        QTest::newRow("article") << message(9, {{"cardtype", 5}}) << "公众号文章"
                                 << "名片" << true;
        QTest::newRow("mini program") << message(9, {{"cardtype", 8}}) << "小程序"
                                      << "名片" << false;
        QTest::newRow("type 7") << message(9, {{"cardtype", 7}}) << "个人名片"
                                << "名片" << false;
        // A default ChatMessage has no card info, which tests the fallbacks directly.
        QTest::newRow("unreadable") << ChatMessage{} << "个人名片"
                                    << "名片" << false;
    }
    void cardKind() {
        QFETCH(ChatMessage, message);
        QFETCH(QString, label);
        QFETCH(QString, name);
        QFETCH(bool, chevron);
        QCOMPARE(CardBody::kindLabelOf(message.cardInfo()), label);
        QCOMPARE(CardBody::nameOf(message.cardInfo()), name);
        QCOMPARE(CardBody::hasChevron(message.cardInfo()), chevron);
    }

    void callDetail_data() {
        QTest::addColumn<ChatMessage>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        // Durations are in milliseconds and are cut down to whole seconds. 65000 gives 1:05 and
        // 999 gives 0:00. 3723000 gives 62:03, so minutes never roll into hours. A duration of 0
        // shows as not connected.
        QTest::newRow("65 s") << message(11, {{"duration", 65000}}) << "语音通话"
                              << "1:05";
        QTest::newRow("62 min 3 s") << message(10, {{"duration", 3723000}}) << "视频通话"
                                    << "62:03";
        QTest::newRow("999 ms") << message(11, {{"duration", 999}}) << "语音通话"
                                << "0:00";
        QTest::newRow("not connected") << message(11, {{"duration", 0}}) << "语音通话"
                                       << "未接通";
    }
    void callDetail() {
        QFETCH(ChatMessage, message);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QCOMPARE(CallRecordBody::titleOf(message), title);
        QCOMPARE(CallRecordBody::detailOf(message.callInfo()), detail);
    }

    // Accepts either parse outcome for non-JSON content. If call info is still produced, the
    // voice-call title is expected. If none is produced, the title is the message's display text
    // and the detail is empty.
    void unreadableCallShowsItsText() {
        ChatMessage m = textMessage("not json", 11);
        QVERIFY(!m.callInfo() || CallRecordBody::titleOf(m) == QStringLiteral("语音通话"));
        if (!m.callInfo()) {
            QCOMPARE(CallRecordBody::titleOf(m), m.displayText(std::nullopt));
            QCOMPARE(CallRecordBody::detailOf(m.callInfo()), QString());
        }
    }

    // A count line appears only for a positive count: 3 gives "共 3 条". A record with count 0 and
    // no summary shows only its title, so it is shorter than one with a count and a summary.
    void chatRecord() {
        QVERIFY(!ChatRecordBody::countLineOf(std::nullopt));
        MsgForwardInfo info;
        info.count = 3;
        QCOMPARE(ChatRecordBody::countLineOf(info),
                 std::optional<QString>(QStringLiteral("共 3 条")));
        info.count = 0;
        QVERIFY(!ChatRecordBody::countLineOf(info));
        // Count 0 and no summary: the title alone.
        const int titleOnly =
            ChatRecordBody()
                .sizeFor(message(17, {{"title", "群聊的聊天记录"}, {"count", 0}}), {})
                .height();
        const int withCount = ChatRecordBody()
                                  .sizeFor(message(17, {{"title", "群聊的聊天记录"},
                                                        {"count", 2},
                                                        {"summary", "张三：你好"}}),
                                           {})
                                  .height();
        QVERIFY(titleOnly < withCount);
    }

    void fileTexts() {
        const ChatMessage noName = message(3, {{"url", "https://r.example/f"}});
        const ChatMessage sized =
            message(3, {{"url", "https://r.example/f"}, {"filename", "a.pdf"}, {"size", 1536}});
        // 1536 bytes is formatted as "1.5 KB".
        QCOMPARE(sized.fileSizeText(), std::optional<QString>(QStringLiteral("1.5 KB")));
        QVERIFY(FileBody().sizeFor(sized, {}).height() > FileBody().sizeFor(noName, {}).height() ||
                FileBody().sizeFor(sized, {}).height() == 28 + 16);
        // The file body's width is 240 plus 16, whether or not it has a name and size.
        QCOMPARE(FileBody().sizeFor(sized, {}).width(), 240 + 16);
    }

    // A peer's file name is drawn on one line and in the order it was
    // written: "invoice<RLO>fdp.exe" must not read as "invoiceexe.pdf".
    void hostileFileNamesAreDrawnAsWritten_data() {
        QTest::addColumn<QString>("hostile");
        QTest::addColumn<QString>("asWritten");
        // The right-to-left override is expected to be dropped, so the name draws exactly like the
        // same letters without it.
        QTest::newRow("right-to-left override")
            << QStringLiteral("invoice") + QChar(0x202E) + QStringLiteral("fdp.exe")
            << QStringLiteral("invoicefdp.exe");
        // Line breaks are expected to become spaces, keeping the name on one line.
        QTest::newRow("line breaks")
            << QStringLiteral("a\nb\nc.txt") << QStringLiteral("a b c.txt");
    }
    void hostileFileNamesAreDrawnAsWritten() {
        QFETCH(QString, hostile);
        QFETCH(QString, asWritten);
        const auto file = [](const QString& name) {
            return message(3, {{"url", "https://r.example/f"}, {"filename", name}, {"size", 10}});
        };
        // Both the size and every painted pixel must match the plain spelling of the name.
        QCOMPARE(FileBody().sizeFor(file(hostile), {}), FileBody().sizeFor(file(asWritten), {}));
        QCOMPARE(paintBody(FileBody(), file(hostile), {}),
                 paintBody(FileBody(), file(asWritten), {}));
    }

    // Both pictures point at the 404 address. The first paints start their downloads, and after
    // each fails, that body's height becomes the text fallback's line height. The image's fallback
    // text is wider than the sticker's. With no address at all, the fallback applies at once,
    // without waiting.
    void pictureFailuresShowTexts() {
        RemotePictureLoader loader;
        QSignalSpy arrived(&loader, &RemotePictureLoader::picturesArrived);
        BodyContext context;
        context.pictures = &loader;
        context.rowKey = 4;
        const ChatMessage image = message(6, {{"url", url("/img/broken.png")}});
        const ChatMessage sticker = message(15, {{"emotion", url("/img/broken.png")}});
        paintBody(ImageBody(), image, context);
        paintBody(StickerBody(), sticker, context);
        // The two downloads fail each in their own time.
        QTRY_VERIFY_WITH_TIMEOUT(
            StickerBody().sizeFor(sticker, context).height() == BodyTextFallback_height(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            ImageBody().sizeFor(image, context).height() == BodyTextFallback_height(), 10000);
        QCOMPARE(ImageBody().sizeFor(image, context).height(), BodyTextFallback_height());
        QCOMPARE(StickerBody().sizeFor(sticker, context).height(), BodyTextFallback_height());
        QVERIFY(ImageBody().sizeFor(image, context).width() >
                StickerBody().sizeFor(sticker, context).width());
        // Without an address the short texts show.
        QCOMPARE(ImageBody().sizeFor(message(6, {}), context).height(), BodyTextFallback_height());
        QCOMPARE(StickerBody().sizeFor(message(15, {}), context).height(),
                 BodyTextFallback_height());
    }

    // Before loading, an image row is 120 by 120. Once the 100 by 200 picture arrives, the row
    // becomes 110 by 220, and its centre, offset by the 4-pixel margin, is red. A copy named from
    // the remote URL and "image-41.jpg" must appear in the media directory with the served byte
    // count.
    void imageIsCopiedToTheMediaCacheOnce() {
        RemotePictureLoader loader;
        QSignalSpy arrived(&loader, &RemotePictureLoader::picturesArrived);
        BodyContext context;
        context.pictures = &loader;
        context.rowKey = 9;
        const ChatMessage first = message(6, {{"url", url("/img/tall.png")}}, 41);
        QCOMPARE(ImageBody().sizeFor(first, context), QSize(120, 120));
        paintBody(ImageBody(), first, context);
        QTRY_VERIFY_WITH_TIMEOUT(!arrived.isEmpty(), 10000);
        // Loaded: the row takes the picture's shape.
        QCOMPARE(ImageBody().sizeFor(first, context), QSize(110, 220));
        const QImage shot = paintBody(ImageBody(), first, context);
        QCOMPARE(shot.pixelColor(4 + 55, 4 + 110), QColor(Qt::red));
        const QUrl remote(url("/img/tall.png"));
        const QString copy = AppCache::mediaDir() + u'/' +
                             AppCache::stableMediaFileName(remote, QStringLiteral("image-41.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(copy), 10000);
        QCOMPARE(QFile(copy).size(), png(100, 200, Qt::red).size());

        // Later paints do not copy again: once removed, the copy stays away
        // while another message's copy lands.
        QVERIFY(QFile::remove(copy));
        // Repainting the same message must not recreate the removed copy.
        paintBody(ImageBody(), first, context);
        // Built with mid 0, then the mid is cleared, so the suggested name falls back to
        // "image-x.jpg".
        const ChatMessage noMid = message(6, {{"url", url("/img/tall.png")}}, 0);
        ChatMessage anonymous = noMid;
        anonymous.mid.reset();
        QCOMPARE(ImageBody::suggestedName(anonymous), QStringLiteral("image-x.jpg"));
        paintBody(ImageBody(), anonymous, context);
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(AppCache::mediaDir() + u'/' +
                          AppCache::stableMediaFileName(remote, QStringLiteral("image-x.jpg"))),
            10000);
        // Waiting for the second copy to land gives any repeated copy of the first time to
        // reappear, so its absence is meaningful here.
        QVERIFY(!QFile::exists(copy));
        // Both messages and every paint share a single request for the tall picture.
        QCOMPARE(m_server.callCount("/img/tall.png"), 1);
    }

    // Paints one message of every body kind under a 400-pixel width limit. Each must have a
    // positive size, be no wider than 400 and draw more than 20 non-background pixels. The bodies
    // are then stacked into one sheet and saved as an image file.
    void everyKindPaints() {
        RemotePictureLoader loader;
        BodyContext context;
        context.pictures = &loader;
        context.maxWidth = 400;
        const QList<ChatMessage> all = {
            message(15, {{"emotion", url("/img/tall.png")}, {"width", 60}, {"height", 120}}),
            message(6, {{"url", url("/img/tall.png")}}),
            message(4, {{"url", url("/voice/a.wav")}, {"seconds", 12}}),
            message(5, {{"url", "https://r.example/v.mp4"}}),
            message(3, {{"url", "https://r.example/f"},
                        {"filename", "季度报告-最终版-修订稿-2025年第一季度.pdf"},
                        {"size", 2'400'000}}),
            message(12, {{"text", "新年快乐"}, {"mode", 2}}),
            message(12, {{"status", "SUCCESS"}}),
            message(16, {{"amount", 8800}, {"status", 1}}),
            message(1, kRelay),
            message(14, {{"title", "人民广场"},
                         {"address", "上海市黄浦区人民大道"},
                         {"lat", 31.23},
                         {"lng", 121.47}}),
            message(14, {{"shareSessionId", 5}}),
            message(10, {{"duration", 65000}}),
            message(11, {{"duration", 0}}),
            message(17, {{"title", "群聊的聊天记录"},
                         {"summary", "张三：明天见\n李四：好的"},
                         {"count", 2}}),
            message(9, {{"bizname", "Kivo 团队"}, {"cardtype", 4}}),
        };
        // Pictures first, so that the picture comes out loaded.
        QSignalSpy arrived(&loader, &RemotePictureLoader::picturesArrived);
        // This first pass only starts the picture downloads. The sizes are measured after a
        // picture has arrived, so picture rows are measured at their loaded shape.
        for (const ChatMessage& m : all)
            paintBody(*messageBodyFor(m), m, context);
        QTRY_VERIFY_WITH_TIMEOUT(!arrived.isEmpty(), 10000);

        // The total is 8 pixels above each body, plus each body's height, plus 8 below the last
        // one, which matches the stacking loop.
        int height = 8;
        for (const ChatMessage& m : all)
            height += messageBodyFor(m)->sizeFor(m, context).height() + 8;
        QImage sheet(420, height, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(237, 237, 239));
        QPainter painter(&sheet);
        int y = 8;
        for (const ChatMessage& m : all) {
            const MessageBody* body = messageBodyFor(m);
            const QSize size = body->sizeFor(m, context);
            QVERIFY(size.width() > 0 && size.height() > 0);
            QVERIFY(size.width() <= 400);
            const QImage one = paintBody(*body, m, context);
            // Names the failing message by its id.
            QVERIFY2(pixelsNot(one, QColor(237, 237, 239)) > 20, qPrintable(m.id()));
            body->paint(&painter, QRect(QPoint(8, y), size), m, context);
            y += size.height() + 8;
        }
        painter.end();
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artefacts");
        QDir().mkpath(dir);
        QVERIFY(sheet.save(dir + QStringLiteral("/message_bodies.png")));
    }

private:
    // Gives the line height of the application font at 13 pixels, the height the picture bodies
    // are expected to take when they fall back to text.
    static int BodyTextFallback_height() {
        QFont font = QApplication::font();
        font.setPixelSize(13);
        return QFontMetrics(font).height();
    }
};

// Uses the widget test main, since these bodies measure and paint text with the application font.
QTEST_MAIN(TestMessageBodies)
#include "test_message_bodies.moc"
