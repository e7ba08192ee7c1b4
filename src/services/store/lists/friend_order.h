#pragma once

// The order of the friend list: the server's index letter, then the display
// name, both compared as plain Unicode text (canonically composed, code
// point by code point, case-sensitive, independent of the locale). There is
// no pinyin or other collation: friends without a letter come first, "#"
// before "A", every lower-case Latin letter after every upper-case one.

#include "models/contacts/friend.h"

#include <QString>
#include <QStringView>

namespace kivo {

// What a friend is ordered by, computed once per row.
struct FriendSortKey {
    QString letter; // NFC; a missing letter is the empty text
    QString name;   // NFC of displayName()

    static FriendSortKey of(const Friend& friendRow);
    bool operator==(const FriendSortKey&) const = default;
};

// <0, 0 or >0 as `a` comes before, with or after `b` in code-point order
// (UTF-16 units compare differently above U+D7FF).
int compareCodePoints(QStringView a, QStringView b);

// Whether `a` comes before `b`: letter first, then name. Equal keys are
// ordered by the caller (the store's order).
bool friendKeyLess(const FriendSortKey& a, const FriendSortKey& b);

} // namespace kivo
