/*
 * Reads a page of history from a frame body into its messages, the count of object rows and the
 * other body members. The scanner is tried first. Any text it does not take is re-read by the full
 * JSON parser, which gives the same kind of page.
 */
#include "models/chat/message_page.h"

#include "models/chat/message_fields.h"
#include "json/json_readers.h"
#include "json/json_scanner.h"
#include "json/json_text.h"

namespace kivo {

namespace {

constexpr QLatin1StringView kData("data");
// A page's body names a handful of members besides its messages. Putting
// members into an object one by one costs more the more it holds, so a body
// with many more is left to the full parser, which sorts them once.
constexpr qsizetype kMaxBodyMembers = 64;

} // namespace

std::optional<MessagePage> MessagePage::scan(const QByteArray& text) {
    JsonScanner scanner(text);
    // The top level must be an object; anything else falls back to the parser in read.
    if (!scanner.take('{')) return {};
    MessagePage page;
    bool sawData = false;
    if (!scanner.take('}')) {
        do {
            const std::optional<QByteArrayView> key = scanner.key();
            if (!key) return {};
            if (*key == QByteArrayView(kData.data(), kData.size())) {
                // A second "data" makes the scan give up and leaves the body to the full parser.
                if (sawData) return {};
                sawData = true;
                const auto add = [&page](const MessageFields& fields) {
                    // Each row counts even when ChatMessage::from gives no message for it.
                    ++page.rows;
                    if (auto message = ChatMessage::from(fields))
                        page.messages.append(std::move(*message));
                };
                // A "data" that is not an array is skipped and yields no messages, as in `of`.
                if (scanner.peek('[')) {
                    if (!MessageFields::scanArray(scanner, add)) return {};
                } else if (!scanner.skipValue()) {
                    return {};
                }
                continue;
            }
            const QString name = QString::fromUtf8(*key);
            // A repeated member, or more than kMaxBodyMembers, hands the body to the full parser.
            if (page.body.size() >= kMaxBodyMembers || page.body.contains(name)) return {};
            const std::optional<MemberValue> value = scanner.value();
            if (!value) return {};
            page.body.insert(name, value->json());
        } while (scanner.take(','));
        if (!scanner.take('}')) return {};
    }
    // Text after the closing brace rejects the scan.
    if (!scanner.atEnd()) return {};
    return page;
}

MessagePage MessagePage::of(const QJsonObject& body) {
    MessagePage page;
    page.body = body;
    // "data" is kept out of body; a "data" that is not an array gives an empty page with rows 0.
    page.body.remove(kData);
    const QJsonValue data = body.value(kData);
    if (!data.isArray()) return page;
    const QList<QJsonObject> rows = objectsOf(data.toArray());
    page.rows = rows.size();
    page.messages = recordsOf<ChatMessage>(rows);
    return page;
}

std::optional<MessagePage> MessagePage::read(const QByteArray& text) {
    if (auto page = scan(text)) return page;
    const std::optional<QJsonObject> body = parseJsonObject(text);
    if (!body) return {};
    return of(*body);
}

} // namespace kivo
