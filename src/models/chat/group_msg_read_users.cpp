/*
 * Builds the read-receipt record's id string and hashes the record over the four fields its
 * equality compares.
 */
#include "models/chat/group_msg_read_users.h"

#include "json/record_hash.h"

#include <QStringList>

namespace kivo {

QString GroupMsgReadUsers::id() const {
    // With empty lists the last part is 0, e.g. counts 3 and 5 give "3-5-0-0-0".
    const qint64 firstReader = reads.isEmpty() ? 0 : reads.first().uid;
    return QStringList{QString::number(readcount), QString::number(unreadcount),
                       QString::number(reads.size()), QString::number(unreads.size()),
                       QString::number(firstReader)}
        .join(u'-');
}

size_t qHash(const GroupMsgReadUsers& value, size_t seed) {
    return recordhash::fields(seed, value.readcount, value.unreadcount, value.reads, value.unreads);
}

} // namespace kivo
