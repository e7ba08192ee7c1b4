#pragma once

// Reading the text of an official account's QR code as the user pastes it:
// a profile link that names the account, or a scan ticket inside a link or
// on its own. Pure.

#include <QString>
#include <QStringList>

#include <optional>

namespace kivo::MpScanText {

// Tickets are longer than this, counted in user-perceived characters.
inline constexpr int kTicketMinExclusive = 15;

// The value of the first pair of the text's query (after its first "?", or
// the whole text without one) whose key is one of `keys`, ignoring case;
// pairs are tried in query order, each against every key. Percent escapes
// are decoded unless one is malformed; "+" stays "+".
std::optional<QString> queryValue(const QString& text, const QStringList& keys);

// The account id of a profile link ("mp/detail", "mpaction=detail" or
// "mpid=" in the text): its "mpid", "mpId" or "id" value as a signed decimal
// integer, zero and negative ones included.
std::optional<qint64> parseMpProfileId(const QString& text);

// A "ticket" value longer than 15 characters, else the whole trimmed text
// when it is that long and holds neither "://" nor "?".
std::optional<QString> parseTicket(const QString& text);

} // namespace kivo::MpScanText
