/*
 * Tests CollectMsgBuilder, which turns a ChatMessage into the JSON text built when a message is
 * collected, and its helper relativeResourcePath, which strips hosts from resource links. init()
 * resets UserDefaults before every test and sets the resource and API targets, so URL rows can
 * tell those servers from other hosts. The helper built() parses buildJSON's output into an
 * object, and refusal() returns the APIError message or an empty string on success. The rows show
 * which content codes ct are refused and how each accepted kind fills msgType, contentType, title,
 * payload, thumbUrl and fileSize.
 */
#include "config/app_config.h"
#include "models/chat/chat_message.h"
#include "models/chat/collect_msg_builder.h"
#include "json/json_text.h"
#include "settings/user_defaults.h"
#include "support/json_literals.h"
#include "support/test_env.h"
#include "util/text_util.h"

#include <QTest>

using namespace kivo;
using kivo::test::jsonObject;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// Builds a minimal message: mid 1, content code ct (which may be absent) and raw content text.
ChatMessage withContent(std::optional<qint64> ct, const QString& content) {
    ChatMessage m;
    m.mid = 1;
    m.ct = ct;
    m.c = content;
    return m;
}

// value_or gives an empty object when the output is not a JSON object, so that case fails on field
// comparisons instead of crashing.
QJsonObject built(const ChatMessage& m) {
    return parseJsonObject(CollectMsgBuilder::buildJSON(m, std::nullopt)).value_or(QJsonObject());
}

// An empty result means buildJSON accepted the message. Exceptions other than APIError propagate
// and fail the test.
QString refusal(const ChatMessage& m) {
    try {
        CollectMsgBuilder::buildJSON(m, std::nullopt);
    } catch (const APIError& error) {
        return error.message();
    }
    return {};
}
} // namespace

class TestCollectMsgBuilder : public QObject {
    Q_OBJECT
    test::TestEnvironment m_env;

private Q_SLOTS:
    // Runs before each slot. resetDefaults clears settings left by the previous test. The API
    // target carries the path /base, which several rows rely on.
    void init() {
        m_env.resetDefaults();
        UserDefaults::setValue(QString::fromLatin1(AppConfig::kResTargetKey),
                               QStringLiteral("https://res.example.com/"));
        UserDefaults::setValue(QString::fromLatin1(AppConfig::kApiTargetKey),
                               QStringLiteral("https://api.example.com/base"));
    }

    void relativePath_data() {
        QTest::addColumn<std::optional<QString>>("input");
        QTest::addColumn<std::optional<QString>>("expected");
        using S = std::optional<QString>;
        // An absent or blank path gives nothing.
        QTest::newRow("absent") << S() << S();
        QTest::newRow("blank") << S(" \n") << S();
        // A bare relative path gets a leading slash.
        QTest::newRow("relative") << S("upload/a.png") << S("/upload/a.png");
        QTest::newRow("padded path") << S("  /a ") << S("/a");
        // A protocol-relative link on any host keeps only its path.
        QTest::newRow("protocol-relative other host")
            << S("//cdn.example.net/x.jpg") << S("/x.jpg");
        // The query is dropped along with the host.
        QTest::newRow("protocol-relative resource")
            << S("//res.example.com/r/x.jpg?v=2") << S("/r/x.jpg");
        QTest::newRow("resource with query")
            << S("https://res.example.com/upload/a.png?x=1") << S("/upload/a.png");
        QTest::newRow("resource with fragment")
            << S("https://res.example.com/a.png#f") << S("/a.png");
        // The bare resource host maps to "/".
        QTest::newRow("resource root") << S("https://res.example.com") << S("/");
        // On the API host the configured base path and the fragment are removed:
        // "/base/myzorq/file/b.mp4#t=3" becomes "/myzorq/file/b.mp4".
        QTest::newRow("api base path dropped")
            << S("https://api.example.com/base/myzorq/file/b.mp4#t=3") << S("/myzorq/file/b.mp4");
        // A path on the API host that does not start with the base path is kept whole.
        QTest::newRow("api host other path")
            << S("https://api.example.com/other/c.png") << S("/other/c.png");
        // Another host with no path gives nothing, unlike the resource root, which gives "/".
        QTest::newRow("other host no path") << S("https://cdn.example.net") << S();
        QTest::newRow("other host") << S("http://cdn.example.net/p/q.png?z#y") << S("/p/q.png");
        // The scheme is matched without regard to case.
        QTest::newRow("capital scheme") << S("HTTPS://res.example.com/u/a.png") << S("/u/a.png");
        QTest::newRow("look-alike host")
            << S("https://res.example.com.evil.net/x/a.png") << S("/x/a.png");
        // "/basement" only shares a prefix with "/base", so nothing is stripped; the base must
        // match whole path segments.
        QTest::newRow("look-alike base path")
            << S("https://api.example.com/basement/a.png") << S("/basement/a.png");
        // Text that QUrl cannot parse is returned unchanged.
        QTest::newRow("unparsable") << S("http://exa mple.com/a b") << S("http://exa mple.com/a b");
    }
    void relativePath() {
        QFETCH(std::optional<QString>, input);
        // QTEST fetches the "expected" column and compares it with the result.
        QTEST(CollectMsgBuilder::relativeResourcePath(input), "expected");
    }

    // With defaults reset, no targets are set, and kDefaultServer serves as the base whose host is
    // dropped.
    void defaultServerIsABase() {
        m_env.resetDefaults();
        const QString url =
            QString::fromLatin1(AppConfig::kDefaultServer) + QStringLiteral("/u/1.png?x");
        QCOMPARE(CollectMsgBuilder::relativeResourcePath(url), std::optional<QString>("/u/1.png"));
    }

    // Every code listed here must be refused. addRow names each row after its code.
    void refusedKinds_data() {
        QTest::addColumn<qint64>("ct");
        for (qint64 ct : {2, 88, 4, 9, 10, 11, 12, 15, 16, 17})
            QTest::addRow("%lld", static_cast<long long>(ct)) << ct;
    }
    void refusedKinds() {
        QFETCH(qint64, ct);
        // The content is "{}", so only the code decides the refusal.
        QCOMPARE(refusal(withContent(ct, QStringLiteral("{}"))),
                 QStringLiteral("该消息不支持收藏"));
    }

    // A message with no code is collected as text. 2000 characters give a payload cut to 1800 and
    // a title cut to 80 plus an ellipsis, in an object with exactly six keys.
    void text() {
        ChatMessage m = withContent({}, QString(2000, u'字'));
        const QJsonObject object = built(m);
        QCOMPARE(object.size(), 6);
        QCOMPARE(object.value("msgType").toString(), QStringLiteral("text"));
        QCOMPARE(object.value("contentType").toInteger(), 1);
        QCOMPARE(object.value("payload").toString(), QString(1800, u'字'));
        QCOMPARE(object.value("title").toString(), QString(80, u'字') + QStringLiteral("…"));
        QCOMPARE(object.value("thumbUrl").toString(), QString());
        QCOMPARE(object.value("fileSize").toInteger(), 0);

        // Exactly 80 characters need no ellipsis. Code 7 is also accepted and titled from its
        // content.
        m.c = QString(80, u'a');
        m.ct = 7;
        QCOMPARE(built(m).value("title").toString(), QString(80, u'a'));
        // Without content the display text is collected.
        m.c.reset();
        // With no content, the payload falls back to the message's display text, built here from
        // sysmsgkey and opernick.
        m.sysmsgkey = QStringLiteral("msgback");
        m.opernick = QStringLiteral("Ann");
        QCOMPARE(built(m).value("payload").toString(), QStringLiteral("Ann撤回了一条消息"));
    }

    // The output escapes '/' as "\/" and is compact JSON with no spaces.
    void escapesSlashes() {
        const QString text =
            CollectMsgBuilder::buildJSON(withContent(1, QStringLiteral("a/b")), std::nullopt);
        QVERIFY(text.contains(QStringLiteral("\"payload\":\"a\\/b\"")));
        QVERIFY(!text.contains(u' '));
    }

    // An image's url is made relative both inside the payload and as thumbUrl, and other payload
    // keys such as w are kept.
    void image() {
        const ChatMessage m = withContent(
            6, QStringLiteral("{\"url\":\"https://res.example.com/upload/a.png?x=1\",\"w\":2}"));
        const QJsonObject object = built(m);
        QCOMPARE(object.value("msgType").toString(), QStringLiteral("image"));
        QCOMPARE(object.value("contentType").toInteger(), 2);
        QCOMPARE(object.value("title").toString(), QStringLiteral("[图片]"));
        const auto payload = parseJsonObject(object.value("payload").toString());
        QVERIFY(payload);
        QCOMPARE(payload->value("url").toString(), QStringLiteral("/upload/a.png"));
        QCOMPARE(payload->value("w").toInteger(), 2);
        QCOMPARE(object.value("thumbUrl").toString(), QStringLiteral("/upload/a.png"));
    }

    // String link keys (url, coverUrl) are made relative, the numeric thumburl is left as is, and
    // the text size "2048" becomes fileSize. thumbUrl comes from url even though a cover is
    // present.
    void payloadKeysRelativised() {
        const ChatMessage m = withContent(
            5, QStringLiteral("{\"url\":\"https://res.example.com/v.mp4\",\"coverUrl\":\"//"
                              "cdn.example.net/c.jpg\",\"thumburl\":5,\"size\":\"2048\"}"));
        const QJsonObject object = built(m);
        QCOMPARE(object.value("msgType").toString(), QStringLiteral("video"));
        QCOMPARE(object.value("contentType").toInteger(), 5);
        QCOMPARE(object.value("title").toString(), QStringLiteral("[视频]"));
        QCOMPARE(object.value("fileSize").toInteger(), 2048);
        const auto payload = parseJsonObject(object.value("payload").toString());
        QCOMPARE(payload->value("url").toString(), QStringLiteral("/v.mp4"));
        QCOMPARE(payload->value("coverUrl").toString(), QStringLiteral("/c.jpg"));
        QCOMPARE(payload->value("thumburl").toInteger(), 5);
        QCOMPARE(object.value("thumbUrl").toString(), QStringLiteral("/v.mp4"));
    }

    // Without a filename a file gets the title "文件"; with one, the filename becomes the title.
    void file() {
        QJsonObject object = built(withContent(3, QStringLiteral(R"({"url":"/f.zip","size":12})")));
        QCOMPARE(object.value("title").toString(), QStringLiteral("文件"));
        QCOMPARE(object.value("contentType").toInteger(), 3);
        QCOMPARE(object.value("fileSize").toInteger(), 12);
        object = built(withContent(3, QStringLiteral(R"({"filename":"报告.pdf"})")));
        QCOMPARE(object.value("title").toString(), QStringLiteral("报告.pdf"));
    }

    // Location (code 14) is sent as contentType 6, and its relative coverurl becomes thumbUrl. A
    // title key overrides the default title; without a cover, thumbUrl is empty.
    void location() {
        QJsonObject object =
            built(withContent(14, QStringLiteral(R"({"lat":1,"lng":2,"coverurl":"maps/c.png"})")));
        QCOMPARE(object.value("msgType").toString(), QStringLiteral("location"));
        QCOMPARE(object.value("contentType").toInteger(), 6);
        QCOMPARE(object.value("title").toString(), QStringLiteral("[位置]"));
        QCOMPARE(object.value("thumbUrl").toString(), QStringLiteral("/maps/c.png"));
        object = built(withContent(14, QStringLiteral(R"({"title":"外滩"})")));
        QCOMPARE(object.value("title").toString(), QStringLiteral("外滩"));
        QCOMPARE(object.value("thumbUrl").toString(), QString());
    }

    // Content that is not JSON is copied into the payload unchanged, and the link inside it is not
    // rewritten.
    void notJsonPayloadKeptAsIs() {
        const QJsonObject object =
            built(withContent(6, QStringLiteral("{broken https://res.example.com/a")));
        QCOMPARE(object.value("payload").toString(),
                 QStringLiteral("{broken https://res.example.com/a"));
    }

    void tooLong() {
        // The limit counts the written text: a control character is written
        // as six.
        QCOMPARE(refusal(withContent(1, QString(1900, QChar(0x01)))),
                 QStringLiteral("收藏内容过长，请换一条消息"));
        // 1800 plain letters stay within the limit. 1900 control characters are written as 1900 ×
        // 6 = 11400 characters and are refused.
        QCOMPARE(refusal(withContent(1, QString(1800, u'x'))), QString());
    }

    // A lone high surrogate cannot be encoded, so the builder refuses with the encoding message.
    void loneSurrogate() {
        ChatMessage m = withContent(1, QStringLiteral("ok"));
        m.c->append(QChar(0xD800));
        QCOMPARE(refusal(m), QStringLiteral("收藏内容编码失败"));
    }

    // Only code 15 whose url has a path counts as collectable. A missing url, a url with only a
    // host, or an image with a path give false.
    void canCollectEmotion_data() {
        QTest::addColumn<qint64>("ct");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("expected");
        QTest::newRow("sticker") << qint64(15) << QStringLiteral(R"({"url":"/s/1.gif"})") << true;
        QTest::newRow("sticker without path")
            << qint64(15) << QStringLiteral(R"({"width":1})") << false;
        QTest::newRow("sticker with host only")
            << qint64(15) << QStringLiteral("{\"url\":\"https://x.example.net\"}") << false;
        QTest::newRow("image") << qint64(6) << QStringLiteral(R"({"url":"/s/1.gif"})") << false;
    }
    void canCollectEmotion() {
        QFETCH(qint64, ct);
        QFETCH(QString, content);
        QTEST(CollectMsgBuilder::canCollectEmotion(withContent(ct, content)), "expected");
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCollectMsgBuilder)
#include "test_collect_msg_builder.moc"
