/*
 * Builds the fixed emoji catalogue from a static table and replaces its bracketed codes in message
 * text with glyphs. items() turns the table of UTF-8 literals into a list of Items on the first
 * call and hands out that same list afterwards. emojiReplaced builds, also once, a map from code
 * to glyph from that list, together with the length of the longest code, then scans text from '['
 * to '[' and swaps in the glyph for each code it knows. The qHash overload combines all three
 * fields, matching the defaulted equality, so Items can be kept in Qt hash containers.
 */
#include "config/emoji_catalog.h"

#include <QHash>
#include <QHashFunctions>

#include <algorithm>

#include <iterator>

namespace kivo {

namespace EmojiCatalog {

const QList<Item>& items() {
    struct Row {
        const char* id;
        const char* alt;
        const char* glyph;
    };
    // Four glyphs carry the emoji variation selector (U+FE0F).
    static constexpr Row kRows[] = {
        {"1", "[微笑]", "\U0001F642"},    {"2", "[笑哭]", "\U0001F602"},
        {"3", "[发呆]", "\U0001F633"},    {"4", "[墨镜]", "\U0001F60E"},
        {"5", "[大哭]", "\U0001F62D"},    {"6", "[可爱]", "\U0001F60A"},
        {"7", "[睡]", "\U0001F634"},      {"8", "[哭]", "\U0001F622"},
        {"9", "[囧]", "\U0001F605"},      {"10", "[怒]", "\U0001F621"},
        {"11", "[调皮]", "\U0001F61C"},   {"12", "[笑]", "\U0001F604"},
        {"13", "[惊讶]", "\U0001F631"},   {"14", "[难过]", "\U0001F641"},
        {"15", "[酷]", "\U0001F913"},     {"16", "[汗]", "\U0001F613"},
        {"17", "[抓狂]", "\U0001F62B"},   {"18", "[吐]", "\U0001F92E"},
        {"19", "[大笑]", "\U0001F606"},   {"20", "[得意]", "\U0001F60F"},
        {"21", "[饿]", "\U0001F60B"},     {"22", "[吓]", "\U0001F628"},
        {"23", "[疑问]", "\U0001F914"},   {"24", "[坏笑]", "\U0001F608"},
        {"25", "[色]", "\U0001F60D"},     {"26", "[嫌弃]", "\U0001F612"},
        {"27", "[亲亲]", "\U0001F61A"},   {"28", "[wink]", "\U0001F609"},
        {"29", "[飞吻]", "\U0001F618"},   {"30", "[可怜]", "\U0001F97A"},
        {"31", "[惬意]", "\U0001F60C"},   {"32", "[吐舌]", "\U0001F61B"},
        {"33", "[鬼脸]", "\U0001F92A"},   {"34", "[捂嘴]", "\U0001F92D"},
        {"35", "[OK]", "\U0001F44C"},     {"36", "[点赞]", "\U0001F44D"},
        {"37", "[倒彩]", "\U0001F44E"},   {"38", "[挥手]", "\U0001F44B"},
        {"39", "[拳头]", "\U0001F44A"},   {"40", "[剪刀手]", "\u270C\uFE0F"},
        {"41", "[抱拳]", "\U0001F64F"},   {"42", "[握手]", "\U0001F91D"},
        {"43", "[心]", "\u2764\uFE0F"},   {"44", "[心碎]", "\U0001F494"},
        {"45", "[玫瑰]", "\U0001F339"},   {"46", "[庆祝]", "\U0001F389"},
        {"47", "[幽灵]", "\U0001F47B"},   {"48", "[骷髅]", "\U0001F480"},
        {"49", "[机器人]", "\U0001F916"}, {"50", "[小丑]", "\U0001F921"},
        {"51", "[666]", "\U0001F919"},    {"52", "[加油]", "\U0001F4AA"},
        {"53", "[鼓掌]", "\U0001F44F"},   {"54", "[月亮]", "\U0001F319"},
        {"55", "[太阳]", "\u2600\uFE0F"}, {"56", "[啤酒]", "\U0001F37A"},
        {"57", "[咖啡]", "\u2615\uFE0F"}, {"58", "[蛋糕]", "\U0001F382"},
        {"59", "[礼物]", "\U0001F381"},   {"60", "[烟花]", "\U0001F386"},
    };
    // C++ runs a function-local static's initialiser once, on the first call, even when threads
    // call in together. Every later call returns a reference to this same list.
    static const QList<Item> list = [] {
        QList<Item> result;
        result.reserve(std::size(kRows));
        for (const Row& row : kRows)
            result.append({QString::fromUtf8(row.id), QString::fromUtf8(row.alt),
                           QString::fromUtf8(row.glyph)});
        return result;
    }();
    return list;
}

} // namespace EmojiCatalog

size_t qHash(const EmojiCatalog::Item& value, size_t seed) {
    return qHashMulti(seed, value.id, value.alt, value.glyph);
}

QString emojiReplaced(const QString& text) {
    // Text without '[' cannot hold a code, so it comes back without the lookup table being
    // touched.
    if (!text.contains(u'[')) return text;
    // One pass over the text, whatever its length: every code is a bracketed
    // word without brackets inside.
    struct Codes {
        QHash<QString, QString> glyphs;
        qsizetype longest = 0;
    };
    static const Codes codes = [] {
        Codes made;
        for (const EmojiCatalog::Item& item : EmojiCatalog::items()) {
            made.glyphs.insert(item.alt, item.glyph);
            // longest counts the brackets too, so it bounds how far past '[' the ']' of any known
            // code can lie.
            made.longest = std::max(made.longest, item.alt.size());
        }
        return made;
    }();
    QString out;
    qsizetype copied = 0;
    for (qsizetype open = text.indexOf(u'['); open >= 0; open = text.indexOf(u'[', open + 1)) {
        // Only the next longest characters are searched, so an unclosed '[' costs a bounded look.
        // close is relative to open: for "[笑]x" close is 2, and the candidate is the three
        // characters "[笑]".
        const qsizetype close = QStringView(text).mid(open, codes.longest).indexOf(u']', 1);
        if (close < 0) continue;
        const auto glyph = codes.glyphs.constFind(text.mid(open, close + 1));
        if (glyph == codes.glyphs.cend()) continue;
        if (out.isEmpty()) out.reserve(text.size());
        out += QStringView(text).mid(copied, open - copied);
        out += *glyph;
        copied = open + close + 1;
        // The loop's next search starts at open + 1, which is copied, the first character after
        // the replaced code.
        open = copied - 1;
    }
    // Nothing matched, so the original string is returned instead of a copy.
    if (copied == 0) return text;
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace kivo
