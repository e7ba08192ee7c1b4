/*
 * Reads one row of a red packet's claim list into RedPacketGrabItem, leaving a default for every
 * field it cannot read. qHash folds in all seven fields, isBestLuck included.
 */
#include "models/money/red_packet_grab_item.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

#include <QRegularExpression>

namespace kivo {

using namespace Qt::StringLiterals;

RedPacketGrabItem RedPacketGrabItem::from(const QJsonObject& row, qint64 position) {
    static const QRegularExpression wholeNumber(u"^[+-]?[0-9]+$"_s);
    RedPacketGrabItem item;
    const QJsonValue amount = row.value("amount"_L1);
    // An integer value is taken first. Text counts only if it is an optional sign and ASCII
    // digits, so "12.5" or "12 " leaves the amount at 0.
    if (const auto fen = int64(amount)) {
        item.amountFen = *fen;
    } else if (const auto text = stringFlex(amount); text && wholeNumber.match(*text).hasMatch()) {
        item.amountFen = text->toLongLong();
    }
    const QString defaultNick = u"用户"_s;
    // A nick that is missing or only white space becomes the default.
    item.nick = stringFlex(row.value("nick"_L1)).value_or(defaultNick).trimmed();
    if (item.nick.isEmpty()) item.nick = defaultNick;
    item.id = int64(row.value("id"_L1)).value_or(position);
    item.uid = int64(row.value("uid"_L1));
    item.avatar = stringFlex(row.value("avatar"_L1));
    // The first of these keys that gives text supplies the claim time; none gives an empty text.
    item.timeText =
        pick(row, {"bizcompletetime", "createtime", "createTime"}, stringFlex).value_or(QString());
    return item;
}

size_t qHash(const RedPacketGrabItem& value, size_t seed) {
    return recordhash::fields(seed, value.id, value.uid, value.nick, value.avatar, value.amountFen,
                              value.timeText, value.isBestLuck);
}

} // namespace kivo
