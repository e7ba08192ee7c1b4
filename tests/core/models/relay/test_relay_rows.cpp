// The member rows of a group relay.
#include "models/relay/group_relay_item.h"
#include "support/json_literals.h"

#include <QTest>

using namespace kivo;
using kivo::test::jsonObject;

class TestRelayRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void relayRows() {
        // A number nick falls back to the fixed text, the uid text "3" is read as the number 3,
        // content keeps its spaces, and with no id in the object the second argument 2 becomes the
        // id.
        const GroupRelayItem strict = GroupRelayItem::from(
            jsonObject("{\"nick\": 5, \"content\": \" x \", \"uid\": \"3\"}"), 2);
        QCOMPARE(strict.id, 2);
        QCOMPARE(strict.uid, 3);
        QCOMPARE(strict.nick, QStringLiteral("用户"));
        QCOMPARE(strict.content, QStringLiteral(" x "));
        // With the argument 0, the object's own id 4 is taken; an empty nick text is kept rather
        // than replaced by the fallback.
        const GroupRelayItem named =
            GroupRelayItem::from(jsonObject("{\"id\": 4, \"nick\": \"\"}"), 0);
        QCOMPARE(named.id, 4);
        QCOMPARE(named.nick, QString(""));
        QCOMPARE(named.content, QString());
    }
};

QTEST_GUILESS_MAIN(TestRelayRows)
#include "test_relay_rows.moc"
