#include "models/chat/chat_msg_resume_format.h"

#include "models/chat/chat_time_format.h"
#include "models/chat/message_content_type.h"
#include "util/text_util.h"

namespace kivo::ChatMsgResumeFormat {

namespace {
// A bare number of this many characters is a call record, not a text.
constexpr qsizetype kCallNumberMin = 10;
constexpr qsizetype kCallNumberEnd = 20;

// A one-line preview never shows more than this many UTF-16 units; only this
// much is measured and normalised, since canonical ordering is quadratic in a
// run of combining marks and a peer can send megabytes of them.
constexpr qsizetype kPreviewUnits = 1024;

QString previewPart(const QString& text) {
    if (text.size() <= kPreviewUnits) return text;
    qsizetype end = kPreviewUnits;
    if (text.at(end - 1).isHighSurrogate()) --end;
    return text.left(end);
}
} // namespace

std::optional<QString> contentTypePreview(std::optional<qint64> ct) {
    const auto kind = messageContentType(ct);
    if (!kind) return {};
    return contentTypeLabel(*kind);
}

QString display(const std::optional<QString>& msgresume, std::optional<qint64> ct,
                std::optional<qint64> sysflag, const std::optional<QString>& fromnick,
                bool isGroup) {
    if (auto label = contentTypePreview(ct)) return *label;
    const QString text = previewPart(msgresume.value_or(QString()).trimmed());
    if (text.isEmpty()) return {};
    const qsizetype length = graphemeCount(text);
    if (length >= kCallNumberMin && length < kCallNumberEnd && isAllNumeric(text))
        return QStringLiteral("[通话]");

    const QString localized = ServerMsgLocalizer::localize(text);
    if (!isGroup || sysflag == 1 || !fromnick) return localized;
    const QString nick = fromnick->trimmed();
    if (nick.isEmpty()) return localized;
    if (localized.startsWith(nick + u':') || localized.startsWith(u'"') ||
        localized.contains(QLatin1StringView(": ")))
        return localized;
    return nick + QStringLiteral(": ") + localized;
}

} // namespace kivo::ChatMsgResumeFormat
