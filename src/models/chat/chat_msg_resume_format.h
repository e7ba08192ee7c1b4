#pragma once

#include <QString>

#include <optional>

namespace kivo {

// The one-line preview of a chat-list row.
namespace ChatMsgResumeFormat {

// The bracketed label of a non-text content code, or nothing.
std::optional<QString> contentTypePreview(std::optional<qint64> ct);

// The preview of a row's last message: a content label, "[通话]" for a bare
// call number, else the localised text, prefixed with the sender's nick in
// groups.
QString display(const std::optional<QString>& msgresume, std::optional<qint64> ct,
                std::optional<qint64> sysflag, const std::optional<QString>& fromnick,
                bool isGroup);

} // namespace ChatMsgResumeFormat

} // namespace kivo
