#include "services/store/lists/friend_order.h"

#include <algorithm>

namespace kivo {

namespace {

// Puts the surrogates (U+D800..U+DFFF, the halves of code points above
// U+FFFF) above U+E000..U+FFFF, so units compare as their code points do.
char16_t codePointRank(char16_t unit) {
    if (unit >= 0xD800) {
        if (unit >= 0xE000)
            unit = char16_t(unit - 0x800);
        else
            unit = char16_t(unit + 0x2000);
    }
    return unit;
}

} // namespace

FriendSortKey FriendSortKey::of(const Friend& friendRow) {
    return {friendRow.letter.value_or(QString()).normalized(QString::NormalizationForm_C),
            friendRow.displayName().normalized(QString::NormalizationForm_C)};
}

int compareCodePoints(QStringView a, QStringView b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y) return codePointRank(x) < codePointRank(y) ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool friendKeyLess(const FriendSortKey& a, const FriendSortKey& b) {
    const int letter = compareCodePoints(a.letter, b.letter);
    if (letter != 0) return letter < 0;
    return compareCodePoints(a.name, b.name) < 0;
}

} // namespace kivo
