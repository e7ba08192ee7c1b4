#pragma once

#include <QList>
#include <QString>

namespace kivo {

// The fixed emoji catalogue: bracketed codes written into message text and
// the characters the bubbles show in their place.
namespace EmojiCatalog {

struct Item {
    // The item's number in the catalogue, "1" to "60".
    QString id;
    // The code written into message text, such as "[微笑]".
    QString alt;
    // The character shown for it.
    QString glyph;

    bool operator==(const Item&) const = default;
};

const QList<Item>& items();

} // namespace EmojiCatalog

size_t qHash(const EmojiCatalog::Item& value, size_t seed = 0);

// The text with every catalogue code ("[微笑]") replaced by its glyph, in
// catalogue order; codes the catalogue does not know stay as they are.
QString emojiReplaced(const QString& text);

} // namespace kivo
