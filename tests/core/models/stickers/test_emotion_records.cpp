/*
 * Checks how sticker records are read from server JSON: the built-in emoji catalogue, sticker
 * packs, pack items, favourite emotions and the row lists pulled out of list answers. Each record
 * type's from() takes a JSON object and returns an optional that is empty when a required field
 * such as an id or url can't be read. The data-driven cases flatten each result into one
 * pipe-joined text, so a single expected string covers every field of a row. Ids the server
 * doesn't give are derived with derivedId, so the tests compare against that function rather than
 * against fixed numbers.
 */
#include "config/emoji_catalog.h"
#include "models/stickers/collect_emotion.h"
#include "models/stickers/derived_id.h"
#include "models/stickers/emj_item.h"
#include "models/stickers/emj_pack.h"
#include "models/stickers/emotion_list_rows.h"
#include "support/json_literals.h"

#include <QSet>
#include <QTest>

using namespace kivo;
using kivo::test::jsonObject;
using kivo::test::jsonValue;

class TestEmotionRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalog() {
        const auto& items = EmojiCatalog::items();
        // Entries are numbered 1 to 60 in order, so the loop below can check each id against its
        // index plus one.
        QCOMPARE(items.size(), 60);
        QCOMPARE(items.first().id, QStringLiteral("1"));
        QCOMPARE(items.first().alt, QStringLiteral("[微笑]"));
        QCOMPARE(items.first().glyph, QStringLiteral("🙂"));
        QCOMPARE(items.last().id, QStringLiteral("60"));
        QCOMPARE(items.last().alt, QStringLiteral("[烟花]"));
        QSet<QString> ids;
        QSet<QString> codes;
        // Only entries 40, 43, 55 and 57 may end their glyph with the variation selector U+FE0F;
        // any other entry with it, or one of these four without it, fails.
        for (qsizetype i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i].id, QString::number(i + 1));
            QVERIFY(items[i].alt.startsWith(u'[') && items[i].alt.endsWith(u']'));
            ids.insert(items[i].id);
            codes.insert(items[i].alt);
            const bool selector = items[i].glyph.endsWith(QChar(0xFE0F));
            QCOMPARE(selector, (QList<int>{40, 43, 55, 57}.contains(int(i + 1))));
        }
        // Sixty distinct alt codes among sixty entries means no two entries share a code, so a
        // code maps back to exactly one glyph.
        QCOMPARE(codes.size(), 60);
        // Index 39 is entry 40, one of the selector cases: its glyph is the base character
        // followed by U+FE0F.
        QCOMPARE(items[39].glyph, QStringLiteral("\u270C\uFE0F"));
        QCOMPARE(items[27].alt, QStringLiteral("[wink]"));
        QCOMPARE(items[50].alt, QStringLiteral("[666]"));
    }

    void pack_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // id|name|cover|description|author|installed
        // A text id is read as a number, while a name that is not text falls back to the default
        // pack name.
        QTest::newRow("packId text, numeric name")
            << QByteArray(R"({"packId":"9","name":5})") << "9|表情包|-|-|-|0";
        // An id of 0 is present, so pack_id is not consulted and the whole pack is refused.
        QTest::newRow("zero id taken") << QByteArray(R"({"id":0,"pack_id":4})") << "<none>";
        // A text id that is not a number counts as absent, so pack_id 4 is used instead.
        QTest::newRow("unreadable id falls back")
            << QByteArray(R"({"id":"x","pack_id":4})") << "4|表情包|-|-|-|0";
        QTest::newRow("no id") << QByteArray(R"({"name":"n"})") << "<none>";
        // The text "1" and true both mark a pack as installed, while the number 2 does not.
        QTest::newRow("installed text")
            << QByteArray(R"({"id":1,"installed":"1"})") << "1|表情包|-|-|-|1";
        QTest::newRow("installed bool")
            << QByteArray(R"({"id":1,"installed":true})") << "1|表情包|-|-|-|1";
        QTest::newRow("installed 2")
            << QByteArray(R"({"id":1,"installed":2})") << "1|表情包|-|-|-|0";
        // An empty name text is kept as it is, and coverUrl and desc fill the cover and
        // description.
        QTest::newRow("all") << QByteArray(
                                    R"({"id":1,"name":"","coverUrl":"c","desc":"d","author":"a"})")
                             << "1||c|d|a|0";
        // A number under cover_url doesn't block the coverUrl text, and a number description
        // leaves the description absent.
        QTest::newRow("numeric texts")
            << QByteArray(R"({"id":1,"cover_url":1,"coverUrl":"c","description":2})")
            << "1|表情包|c|-|-|0";
    }
    void pack() {
        QFETCH(QByteArray, json);
        const auto pack = EmjPack::from(jsonObject(json));
        // Absent optionals print as "-", so the joined text always keeps six fields.
        const auto opt = [](const std::optional<QString>& s) {
            return s.value_or(QStringLiteral("-"));
        };
        const QString got =
            pack ? QStringList{QString::number(pack->id), pack->name,
                               opt(pack->coverURL),       opt(pack->description),
                               opt(pack->author),         pack->installed ? "1" : "0"}
                       .join(u'|')
                 : QStringLiteral("<none>");
        QTEST(got, "expected");
    }

    void item() {
        // With only emotion given, it fills fileURL, the sizes default to 48 by 48, and an id is
        // still derived and is not negative.
        auto item = EmjItem::from(jsonObject(R"({"emotion":"/e/1.gif"})"));
        QVERIFY(item);
        QCOMPARE(item->fileURL, std::optional<QString>("/e/1.gif"));
        QCOMPARE(item->width, 48);
        QCOMPARE(item->height, 48);
        QVERIFY(item->id >= 0);

        // No url field at all yields no item.
        QCOMPARE(EmjItem::from(jsonObject(R"({"name":"x"})")), std::nullopt);
        // A thumbUrl key holding a number is enough to get an item, yet neither url is filled from
        // it.
        item = EmjItem::from(jsonObject(R"({"thumbUrl":3})"));
        QVERIFY(item);
        QCOMPARE(item->fileURL, std::nullopt);
        QCOMPARE(item->thumbURL, std::nullopt);

        // Both spellings are given: the number under file_url is passed over for the fileUrl text,
        // text ids and sizes are read as numbers, and the packId text becomes 3.
        item = EmjItem::from(jsonObject(
            R"({"id":"5","name":"n","file_url":7,"fileUrl":"f","thumb_url":"t","width":"64","height":32,"packId":"3"})"));
        QCOMPARE(item->id, 5);
        QCOMPARE(item->name, std::optional<QString>("n"));
        QCOMPARE(item->fileURL, std::optional<QString>("f"));
        QCOMPARE(item->thumbURL, std::optional<QString>("t"));
        QCOMPARE(item->width, 64);
        QCOMPARE(item->height, 32);
        QCOMPARE(item->packId, std::optional<qint64>(3));
        // itemId stands in for the id when id is absent.
        QCOMPARE(EmjItem::from(jsonObject(R"({"itemId":8,"url":"u"})"))->id, 8);
    }

    void derivedIds() {
        // Derived from "file_url": the same within a run.
        const auto a = EmjItem::from(jsonObject(R"({"file_url":"/p/a.gif"})"));
        const auto b = EmjItem::from(jsonObject(R"({"file_url":"/p/a.gif","name":"other"})"));
        QCOMPARE(a->id, b->id);
        QCOMPARE(a->id, derivedId(QStringLiteral("/p/a.gif")));
        // Without "file_url" a fresh random text is hashed.
        const auto c = EmjItem::from(jsonObject(R"({"url":"/p/a.gif"})"));
        const auto d = EmjItem::from(jsonObject(R"({"url":"/p/a.gif"})"));
        QVERIFY(c->id >= 0 && d->id >= 0);
        // Two parses of the same row give different ids, so a row without file_url can't be
        // matched by id across parses.
        QVERIFY(c->id != d->id);
        // This checks that the id stays non-negative over 2000 inputs, not only over the few
        // hashed above.
        for (int i = 0; i < 2000; ++i)
            QVERIFY(derivedId(QString::number(i)) >= 0);
    }

    void collectEmotion_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // id|url|width|height ("h" for a derived id)
        // content is JSON text holding an object; its url and width win over the row's url, while
        // height, absent in both, defaults to 48.
        QTest::newRow("content object")
            << QByteArray("{\"id\":7,\"content\":\"{\\\"url\\\":\\\"/c/"
                          "a.png\\\",\\\"width\\\":200}\",\"url\":\"/row.png\"}")
            << "7|/c/a.png|200|48";
        // Content that doesn't parse is ignored: the url comes from emotion, and the text width
        // "30" is read as 30.
        QTest::newRow("content not json")
            << QByteArray(R"({"id":7,"content":"nope","emotion":"/e.png","width":"30"})")
            << "7|/e.png|30|48";
        // Parsed content without a url refuses the row, even though the row has a url of its own.
        QTest::newRow("content object without url")
            << QByteArray(R"({"id":7,"content":"{}","url":"/row.png"})") << "<none>";
        // Content given as an object rather than as text is ignored, so the row's own url is used.
        QTest::newRow("content not a string")
            << QByteArray(R"({"id":7,"content":{"url":"/x"},"url":"/row.png"})")
            << "7|/row.png|48|48";
        // An id of 0 is replaced by derivedId of the url, written as "h" in the expected text.
        QTest::newRow("zero id derived")
            << QByteArray(R"({"id":0,"url":"/u.png"})") << "h|/u.png|48|48";
        // A url that is not text, or one that is empty, leaves no address and therefore no
        // emotion.
        QTest::newRow("no url") << QByteArray(R"({"id":1,"url":5})") << "<none>";
        QTest::newRow("empty url") << QByteArray(R"({"id":1,"url":""})") << "<none>";
    }
    void collectEmotion() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const auto e = CollectEmotion::from(jsonObject(json));
        if (!e) {
            QCOMPARE(QStringLiteral("<none>"), expected);
            return;
        }
        // An expected "h" stands for a derived id; its value is checked against derivedId(url),
        // because the number can't be written into the table.
        const QString id = expected.startsWith(u'h') ? QStringLiteral("h") : QString::number(e->id);
        if (id == u'h') QCOMPARE(e->id, derivedId(e->url));
        QCOMPARE(QStringList({id, e->url, QString::number(e->width), QString::number(e->height)})
                     .join(u'|'),
                 expected);
    }

    void listRows_data() {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<int>("rows");
        // Undefined, string and null data each give zero rows rather than an error.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0;
        QTest::newRow("array") << jsonValue(R"([{"a":1},{"b":2}])") << 2;
        // Elements that are not objects are dropped, which leaves the two objects.
        QTest::newRow("mixed array") << jsonValue(R"([{"a":1},3,"x",{"b":2}])") << 2;
        // The first key found holding an array ends the search even when that array is empty, so
        // items is never reached.
        QTest::newRow("empty list ends search")
            << jsonValue(R"({"list":[],"items":[{"a":1}]})") << 0;
        // A value under list that is not an array is passed over, and the search goes on to items.
        QTest::newRow("non-array passed over") << jsonValue(R"({"list":1,"items":[{"a":1}]})") << 1;
        // data is among the searched keys, but rows is not, so the next case gives nothing.
        QTest::newRow("data key") << jsonValue(R"({"data":[{"a":1},{"a":2},{"a":3}]})") << 3;
        QTest::newRow("rows not a key here") << jsonValue(R"({"rows":[{"a":1}]})") << 0;
        QTest::newRow("string") << jsonValue(R"("x")") << 0;
        QTest::newRow("null") << jsonValue("null") << 0;
    }
    void listRows() {
        QFETCH(QJsonValue, data);
        QTEST(int(EmotionAPI::listRows(data).size()), "rows");
    }
};

QTEST_GUILESS_MAIN(TestEmotionRecords)
#include "test_emotion_records.moc"
