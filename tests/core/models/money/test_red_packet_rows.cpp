// The claim rows of a red packet's detail.
#include "models/money/red_packet_grab_item.h"
#include "support/json_literals.h"

#include <QTest>

using namespace kivo;
using kivo::test::jsonObject;

class TestRedPacketRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void grabRows() {
        // With no id field, the row index passed as the second argument becomes the id; the padded
        // string " 88 " is trimmed and read as 88 fen, and a missing nick falls back to "用户".
        const RedPacketGrabItem first =
            RedPacketGrabItem::from(jsonObject("{\"amount\": \" 88 \"}"), 0);
        QCOMPARE(first.id, 0);
        QCOMPARE(first.amountFen, 88);
        QCOMPARE(first.nick, QStringLiteral("用户"));
        QCOMPARE(first.uid, std::nullopt);
        QCOMPARE(first.timeText, QString());
        QVERIFY(!first.isBestLuck);
        // "1.5" is not a whole number of fen, so it reads as 0. The string uid "7" reads as 7, the
        // numeric avatar 3 becomes the text "3", and "createtime" wins over "createTime".
        const RedPacketGrabItem second = RedPacketGrabItem::from(
            jsonObject("{\"amount\": \"1.5\", \"nick\": \" 小明 \", \"uid\": \"7\", "
                       "\"createtime\": \"t1\", \"createTime\": \"t2\", \"avatar\": 3}"),
            1);
        QCOMPARE(second.id, 1);
        QCOMPARE(second.amountFen, 0);
        QCOMPARE(second.nick, QStringLiteral("小明"));
        QCOMPARE(second.uid, 7);
        QCOMPARE(second.avatar, QStringLiteral("3"));
        QCOMPARE(second.timeText, QStringLiteral("t1"));
        // An id in the JSON takes precedence over the row index 4.
        QCOMPARE(RedPacketGrabItem::from(jsonObject("{\"id\": 9, \"amount\": -3}"), 4).id, 9);
        // A negative amount string is kept as -3 rather than refused.
        QCOMPARE(
            RedPacketGrabItem::from(jsonObject("{\"id\": 9, \"amount\": \"-3\"}"), 4).amountFen,
            -3);
    }
};

QTEST_GUILESS_MAIN(TestRedPacketRows)
#include "test_red_packet_rows.moc"
