#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace kivo {

// Reads the server's time texts and renders the chat screens' time labels.
// Times without a zone are local time; "now" can be given for tests.
namespace ChatTimeFormat {

inline constexpr const char* kYesterday = "昨天";
inline constexpr const char* kDayBeforeYesterday = "前天";

// "yyyy-MM-dd HH:mm:ss", an RFC 3339 date-time with a zone, or all-digit
// epoch seconds (up to 10 digits' value) or milliseconds.
std::optional<QDateTime> parseDate(const std::optional<QString>& text);

QString showTime(const QDateTime& date, bool abbreviate,
                 const QDateTime& now = QDateTime::currentDateTime());

// The time of a time-tip message: 10 to 13 numeric characters as epoch
// seconds or milliseconds; nothing for any other text.
std::optional<QDateTime> tipTime(const std::optional<QString>& text);
bool isTipTimeContent(const std::optional<QString>& text);

// The label of a time-tip message: 10 to 13 numeric characters as epoch
// seconds or milliseconds, shown in full.
std::optional<QString> formatTipTimeContent(const std::optional<QString>& text,
                                            const QDateTime& now = QDateTime::currentDateTime());

QString weekdayName(const QDateTime& date);

} // namespace ChatTimeFormat

// Turns the server's Vietnamese notice texts into Chinese.
namespace ServerMsgLocalizer {
QString localize(const QString& text);
} // namespace ServerMsgLocalizer

} // namespace kivo
