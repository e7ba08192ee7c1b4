/*
 * Tests cover MiniProgramItem::from, which builds an optional item from a JSON object by trying
 * alternative key spellings. They also cover MiniProgramRecentStore, which keeps recently opened
 * items in UserDefaults under kKey as compact JSON text. init resets the defaults before every
 * slot, so each test starts with no stored list. Store tests record items with record, read them
 * back with recent under a limit, and inspect the raw stored string to see which fields are kept
 * and how unreadable data is treated.
 */
#include "json/json_text.h"
#include "models/mini_programs/mini_program_item.h"
#include "settings/user_defaults.h"
#include "storage/mini_program_recent_store.h"
#include "support/json_literals.h"
#include "support/optional_columns.h"
#include "support/test_env.h"

#include <QJsonArray>
#include <QTest>

using namespace kivo;
using kivo::test::jsonArray;
using kivo::test::jsonObject;
using kivo::test::Text;

namespace {
// The name is the app id behind a fixed prefix character, so a name read back can be traced to the
// id it came from.
MiniProgramItem item(const QString& appId) {
    MiniProgramItem m;
    m.appId = appId;
    m.name = QStringLiteral("名") + appId;
    return m;
}

QStringList appIds(const QList<MiniProgramItem>& items) {
    QStringList ids;
    for (const auto& m : items)
        ids.append(m.appId);
    return ids;
}

// The store's key as a QString, used to read and write the raw stored value directly through
// UserDefaults.
const QString kKey = QString::fromLatin1(MiniProgramRecentStore::kKey);
} // namespace

class TestMiniPrograms : public QObject {
    Q_OBJECT
    test::TestEnvironment m_env;

private Q_SLOTS:
    void init() { m_env.resetDefaults(); }

    // An absent appId column means from must return no item. A numeric app_id becomes text, and a
    // blank id is skipped in favour of the next key. A missing name falls back to the id. For
    // pinTop the first readable key decides: 2 and false both decide as not pinned, while the text
    // "x" is passed over so pin_top is used.
    void from_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Text>("appId"); // absent: no record
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pinTop");
        QTest::addColumn<qint64>("versionCode");
        QTest::newRow("numeric app_id names itself")
            << QByteArray(R"({"app_id":7})") << Text("7") << "7" << false << qint64(0);
        QTest::newRow("blank appId")
            << QByteArray(R"({"appId":"   "})") << Text() << "" << false << qint64(0);
        QTest::newRow("blank appId passes on")
            << QByteArray(R"({"appId":" ","app_id":"wx1","name":"N"})") << Text("wx1") << "N"
            << false << qint64(0);
        QTest::newRow("no app id")
            << QByteArray(R"({"name":"N"})") << Text() << "" << false << qint64(0);
        QTest::newRow("pinTop true") << QByteArray(R"({"appId":"a","pinTop":true})") << Text("a")
                                     << "a" << true << qint64(0);
        QTest::newRow("pinTop 1") << QByteArray(R"({"appId":"a","pinTop":1})") << Text("a") << "a"
                                  << true << qint64(0);
        QTest::newRow("pin_top 1")
            << QByteArray(R"({"appId":"a","pin_top":1})") << Text("a") << "a" << true << qint64(0);
        QTest::newRow("pinTop 2") << QByteArray(R"({"appId":"a","pinTop":2,"pin_top":1})")
                                  << Text("a") << "a" << false << qint64(0);
        QTest::newRow("pinTop false decides")
            << QByteArray(R"({"appId":"a","pinTop":false,"pin_top":1})") << Text("a") << "a"
            << false << qint64(0);
        QTest::newRow("unreadable pinTop passes on")
            << QByteArray(R"({"appId":"a","pinTop":"x","pin_top":"1"})") << Text("a") << "a" << true
            << qint64(0);
        QTest::newRow("versionCode text") << QByteArray(R"({"appId":"a","versionCode":"12"})")
                                          << Text("a") << "a" << false << qint64(12);
        QTest::newRow("version_code") << QByteArray(R"({"appId":"a","version_code":3})")
                                      << Text("a") << "a" << false << qint64(3);
    }
    void from() {
        QFETCH(QByteArray, json);
        QFETCH(Text, appId);
        const auto m = MiniProgramItem::from(jsonObject(json));
        if (!appId) {
            QVERIFY(!m);
            return;
        }
        // When an item is returned, id() must equal appId on every row.
        QVERIFY(m);
        QCOMPARE(m->appId, *appId);
        QCOMPARE(m->id(), *appId);
        QTEST(m->name, "name");
        QTEST(m->pinTop, "pinTop");
        QTEST(m->versionCode, "versionCode");
    }

    // Each field takes the first of its keys holding non-blank text. The first object sets every
    // preferred spelling. The second leaves them out, or blank as with icon_url set to a space, so
    // the later spellings show through.
    void fromAlternativeKeys() {
        const auto first = MiniProgramItem::from(jsonObject(R"({"appId":"a","iconUrl":"/i1",
            "icon_url":"/i2","icon":"/i3","desc":"d","description":"long","versionName":"1.0",
            "version_name":"0.9","packageUrl":"/p1","package_url":"/p2"})"));
        QCOMPARE(first->iconURL, Text("/i1"));
        QCOMPARE(first->desc, Text("d"));
        QCOMPARE(first->versionName, Text("1.0"));
        QCOMPARE(first->packageURL, Text("/p1"));

        const auto later =
            MiniProgramItem::from(jsonObject(R"({"appId":"a","icon_url":" ","icon":"/i3",
            "description":"long","version_name":"0.9","package_url":"/p2"})"));
        QCOMPARE(later->iconURL, Text("/i3"));
        QCOMPARE(later->desc, Text("long"));
        QCOMPARE(later->versionName, Text("0.9"));
        QCOMPARE(later->packageURL, Text("/p2"));
    }

    void recentIsEmptyAtFirst() { QVERIFY(MiniProgramRecentStore::recent(12).isEmpty()); }

    // Recording an id already in the list moves it to the front instead of adding a second copy.
    void reopeningMovesToFront() {
        MiniProgramRecentStore::record(item("A"));
        MiniProgramRecentStore::record(item("B"));
        MiniProgramRecentStore::record(item("A"));
        QCOMPARE(appIds(MiniProgramRecentStore::recent(12)), (QStringList{"A", "B"}));
    }

    // Of twenty-five records only kStoredLimit are kept, newest first. recent(12) then yields ids
    // 25 down to 14, and a zero or negative limit gives an empty list.
    void keepsTwentyNewestFirst() {
        for (int i = 1; i <= 25; ++i)
            MiniProgramRecentStore::record(item(QString::number(i)));
        QCOMPARE(MiniProgramRecentStore::recent(100).size(), MiniProgramRecentStore::kStoredLimit);
        QStringList expected;
        for (int i = 25; i > 13; --i)
            expected.append(QString::number(i));
        QCOMPARE(appIds(MiniProgramRecentStore::recent(12)), expected);
        QVERIFY(MiniProgramRecentStore::recent(0).isEmpty());
        QVERIFY(MiniProgramRecentStore::recent(-1).isEmpty());
    }

    // Only appId, name, versionCode and, when set, iconUrl are written; desc, versionName,
    // packageURL and pinTop are dropped. Rows are newest first, so the item without an icon is row
    // 0 and wx9 is row 1. The key lists come out sorted because QJsonObject orders its keys.
    void storesOnlyTheListFields() {
        MiniProgramItem full = item("wx9");
        full.iconURL = QStringLiteral("/icon.png");
        full.desc = QStringLiteral("d");
        full.versionCode = 4;
        full.versionName = QStringLiteral("1.4");
        full.packageURL = QStringLiteral("/pkg.zip");
        full.pinTop = true;
        MiniProgramRecentStore::record(full);
        MiniProgramRecentStore::record(item("noIcon"));

        const QJsonValue stored = UserDefaults::json(kKey);
        QVERIFY(stored.isString());
        const auto rows = jsonArray(stored.toString().toUtf8());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].toObject().keys(), (QStringList{"appId", "name", "versionCode"}));
        QCOMPARE(rows[1].toObject().keys(),
                 (QStringList{"appId", "iconUrl", "name", "versionCode"}));
        // Compact JSON text, as other readers of the key expect.
        QVERIFY(!stored.toString().contains(u' '));

        const auto back = MiniProgramRecentStore::recent(12);
        QCOMPARE(back.size(), 2);
        const MiniProgramItem& read = back[1];
        QCOMPARE(read.appId, u"wx9"_qs);
        QCOMPARE(read.name, u"名wx9"_qs);
        QCOMPARE(read.versionCode, 4);
        QCOMPARE(read.iconURL, Text("/icon.png"));
        QCOMPARE(read.packageURL, Text());
        QCOMPARE(read.desc, Text());
        QCOMPARE(read.versionName, Text());
        QVERIFY(!read.pinTop);
    }

    // Anything other than text holding a JSON array of objects reads as an empty list. This
    // includes an array where only one element is not an object.
    void unreadableStoredData_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::newRow("not JSON") << QJsonValue(u"[{"_qs);
        QTest::newRow("an object") << QJsonValue(u"{\"appId\":\"a\"}"_qs);
        QTest::newRow("an array with a non-object") << QJsonValue(u"[{\"appId\":\"a\"},5]"_qs);
        QTest::newRow("a number") << QJsonValue(5);
        QTest::newRow("empty text") << QJsonValue(u""_qs);
    }
    void unreadableStoredData() {
        QFETCH(QJsonValue, stored);
        UserDefaults::setJson(kKey, stored);
        QVERIFY(MiniProgramRecentStore::recent(12).isEmpty());
        // Recording over unreadable data starts a fresh list.
        MiniProgramRecentStore::record(item("A"));
        QCOMPARE(appIds(MiniProgramRecentStore::recent(12)), QStringList{"A"});
    }

    // Entries without a non-blank id are skipped on reading, and app_id is accepted as well as
    // appId. The limit counts only the entries that survive, so recent(1) gives "a".
    void entriesWithoutAppIdAreDropped() {
        UserDefaults::setValue(
            kKey, u"[{\"appId\":\"a\"},{\"name\":\"x\"},{\"appId\":\" \"},{\"app_id\":\"b\"}]"_qs);
        QCOMPARE(appIds(MiniProgramRecentStore::recent(12)), (QStringList{"a", "b"}));
        QCOMPARE(appIds(MiniProgramRecentStore::recent(1)), QStringList{"a"});
    }
};

QTEST_GUILESS_MAIN(TestMiniPrograms)
#include "test_mini_programs.moc"
