/*
 * Parses the server's time strings into local QDateTime values, renders relative chat-time labels,
 * recognises numeric time-tip messages and translates Vietnamese server notices into Chinese.
 * parseDate tries a fixed-width fast reader, then the C-locale parser with the same pattern, then
 * a strict zoned ISO form, then all-digit epoch values. The time-tip functions share one
 * digit-count check and fromEpoch's seconds-or-milliseconds rule. showTime buckets a date against
 * a caller-supplied now. localize matches NFC-normalised input against an NFC table, first as a
 * whole text and then as substrings.
 */
#include "models/chat/chat_time_format.h"

#include "util/text_util.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <array>
#include <limits>

namespace kivo {

namespace ChatTimeFormat {

namespace {

// toLongLong alone tolerates a sign or surrounding spaces; the loop keeps only plain ASCII digit
// strings, and an overflowing value already fails through `ok`.
std::optional<qint64> asciiInteger(const QString& text) {
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    if (!ok) return {};
    for (QChar c : text)
        if (c < u'0' || c > u'9') return {};
    return n;
}

std::optional<QDateTime> fromEpoch(qint64 n) {
    // Values of at most ten digits are seconds and are scaled to milliseconds, e.g. 1700000000
    // becomes 1700000000000; larger values are taken as milliseconds already.
    if (n <= 9999999999LL) n *= 1000;
    // Read as UTC, then moved to the device zone so labels show local wall-clock time.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(n, Qt::UTC).toLocalTime();
    if (!date.isValid()) return {};
    return date;
}

std::optional<QDateTime> parseIso(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$)"));
    if (!pattern.match(text).hasMatch()) return {};
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid()) return {};
    return date;
}

// "yyyy-MM-dd HH:mm:ss" with every field two (four) digits wide, read
// without the locale's general parser, which costs tens of microseconds a
// text; anything else (or an impossible date) is left to that parser.
std::optional<QDateTime> parseServerTime(const QString& text) {
    constexpr char16_t kShape[] = u"0000-00-00 00:00:00";
    if (text.size() != 19) return {};
    for (int i = 0; i < 19; ++i) {
        const char16_t c = text.at(i).unicode();
        // A '0' in the shape stands for any ASCII digit; every other position must equal the
        // shape's separator exactly.
        const bool fits = kShape[i] == u'0' ? (c >= u'0' && c <= u'9') : c == kShape[i];
        if (!fits) return {};
    }
    // Accumulates at most four digits, so the int cannot overflow.
    const auto number = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i)
            value = value * 10 + int(text.at(i).unicode() - u'0');
        return value;
    };
    const QDate day(number(0, 4), number(5, 2), number(8, 2));
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    // A well-shaped but impossible value, such as month 13, returns nothing here and falls through
    // to the general parser.
    if (!day.isValid() || !QTime::isValid(hour, minute, second, 0)) return {};
    const QDateTime date(day, QTime(hour, minute, second));
    if (!date.isValid()) return {};
    return date;
}

QDate weekStart(QDate day) {
    const int first = static_cast<int>(QLocale::system().firstDayOfWeek());
    // Counts days back to the locale's first weekday; with Monday (1) first, a Sunday (7) gives (7
    // - 1 + 7) % 7 = 6 days back.
    const int offset = (day.dayOfWeek() - first + 7) % 7;
    return day.addDays(-offset);
}

} // namespace

std::optional<QDateTime> parseDate(const std::optional<QString>& text) {
    if (!text) return {};
    const QString t = text->trimmed();
    if (t.isEmpty()) return {};
    if (auto quick = parseServerTime(t)) return quick;
    // The general parser handles whatever the fast path declined, at its higher cost.
    const QDateTime full = QLocale::c().toDateTime(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (full.isValid()) return full;
    if (auto iso = parseIso(t)) return iso;
    // Only all-numeric text is tried as an epoch value, and asciiInteger further demands plain
    // ASCII digits.
    if (isAllNumeric(t)) {
        if (auto n = asciiInteger(t)) return fromEpoch(*n);
    }
    return {};
}

QString weekdayName(const QDateTime& date) {
    static const std::array<const char*, 7> names = {"星期日", "星期一", "星期二", "星期三",
                                                     "星期四", "星期五", "星期六"};
    // Qt counts Monday as 1 and Sunday as 7; the names start on Sunday.
    int index = date.date().dayOfWeek() % 7;
    // Keeps the array index within the seven names whatever dayOfWeek returns.
    index = std::clamp(index, 0, 6);
    return QString::fromUtf8(names[static_cast<size_t>(index)]);
}

QString showTime(const QDateTime& date, bool abbreviate, const QDateTime& now) {
    const QDateTime local = date.toLocalTime();
    const QDate today = now.toLocalTime().date();
    const QDate day = local.date();
    const QString hm = QLocale::c().toString(local, QStringLiteral("HH:mm"));
    auto withTime = [&](const QString& dayPart) {
        return abbreviate ? dayPart : dayPart + u' ' + hm;
    };
    // Today or any later day shows only HH:mm, even when abbreviating; abbreviate drops the time
    // only for earlier days.
    if (day >= today) return hm;
    if (day == today.addDays(-1)) return withTime(QString::fromUtf8(kYesterday));
    if (day == today.addDays(-2)) return withTime(QString::fromUtf8(kDayBeforeYesterday));
    QString dayPart;
    // Yesterday and the day before are taken above, so only older days of the current locale week
    // get a weekday name.
    if (weekStart(day) == weekStart(today))
        dayPart = weekdayName(local);
    else if (day.year() == today.year())
        dayPart = QLocale::c().toString(local, QStringLiteral("MM-dd"));
    else
        dayPart = QLocale::c().toString(local, QStringLiteral("yyyy-MM-dd"));
    return withTime(dayPart);
}

std::optional<QDateTime> tipTime(const std::optional<QString>& text) {
    if (!text) return {};
    const QString t = text->trimmed();
    // The numeric test stops at the first other character, so an ordinary
    // text is turned away before its length is counted.
    if (!isAllNumeric(t)) return {};
    const qsizetype length = graphemeCount(t);
    // Ten digits read as seconds and eleven to thirteen as milliseconds, since every ten-digit
    // value is at most 9999999999, the threshold in fromEpoch.
    if (length < 10 || length > 13) return {};
    const auto n = asciiInteger(t);
    if (!n) return {};
    return fromEpoch(*n);
}

bool isTipTimeContent(const std::optional<QString>& text) {
    return tipTime(text).has_value();
}

std::optional<QString> formatTipTimeContent(const std::optional<QString>& text,
                                            const QDateTime& now) {
    const auto date = tipTime(text);
    if (!date) return {};
    // Always the full form, so an earlier day also shows its HH:mm.
    return showTime(*date, false, now);
}

} // namespace ChatTimeFormat

namespace ServerMsgLocalizer {

namespace {
struct Phrase {
    QString vietnamese;
    QString chinese;
};

// Longest phrase first; equal lengths keep the table's order.
const QList<Phrase>& table() {
    // Built once on first use; the Vietnamese side is normalised to NFC so it compares equal with
    // localize's NFC input.
    static const QList<Phrase> phrases = [] {
        const char* rows[][2] = {
            {"thu hồi 1 tin nhắn thành viên", "撤回了一条成员消息"},
            {"Chúng ta đã bãi bỏ lệnh cấm.", "本群已解除禁言"},
            {"nhóm này đã cấm trò chuyện", "本群已禁言"},
            {"[Gửi một cuộc trò chuyện]", "分享一个聊天记录"},
            {"[Chia sẻ một danh thiếp]", "分享一个名片"},
            {"đã sửa ảnh đại diện nhóm", "修改了群头像"},
            {"[Chia sẻ một hình ảnh]", "分享一个图片"},
            {"đã thu hồi 1 tin nhắn", "撤回了一条消息"},
            {"[Gửi một phong bì đỏ]", "发了一个红包"},
            {"chia sẻ 1 danh thiếp", "分享一个名片"},
            {"[tin nhắn âm thanh]", "[语音消息]"},
            {"[Chia sẻ một video]", "分享一个视频"},
            {"thu hồi 1 tin nhắn", "撤回了一条消息"},
            {"[thông tin vị trí]", "[位置信息]"},
            {"[chuyển tài khoản]", "[转账]"},
            {"[cuộc gọi ngữ âm]", "[语音通话]"},
            {"[Chia sẻ một tệp]", "分享一个文件"},
            {"[lịch sử tin tức]", "[消息记录]"},
            {"đã gửi 1 hồng bao", "发了一个红包"},
            {"[tin nhắn thoại]", "[语音消息]"},
            {"[cuộc gọi video]", "[视频通话]"},
            {"cuộc gọi ngữ âm", "[语音通话]"},
            {"chia sẻ 1 video", "分享一个视频"},
            {"tin nhắn thoại", "[语音消息]"},
            {"cuộc gọi video", "[视频通话]"},
            {"chia sẻ 1 file", "分享一个文件"},
            {"chia sẻ 1 ảnh", "分享一个图片"},
            {"[biểu cẩm]", "[表情]"},
            {"thu hồi", "撤回了"},
        };
        QList<Phrase> list;
        for (const auto& row : rows)
            list.append({QString::fromUtf8(row[0]).normalized(QString::NormalizationForm_C),
                         QString::fromUtf8(row[1])});
        return list;
    }();
    return phrases;
}
} // namespace

QString localize(const QString& text) {
    // Canonically equivalent spellings (combining accents) match alike.
    const QString t = text.trimmed().normalized(QString::NormalizationForm_C);
    if (t.isEmpty()) return text;
    // A text that is exactly one phrase becomes just its Chinese form.
    for (const Phrase& phrase : table())
        if (t == phrase.vietnamese) return phrase.chinese;
    QString working = t;
    bool applied = false;
    // Otherwise every contained phrase is replaced in table order; longest first means "đã thu hồi
    // 1 tin nhắn" is replaced whole before the shorter "thu hồi" can match inside it.
    for (const Phrase& phrase : table()) {
        if (!working.contains(phrase.vietnamese)) continue;
        working.replace(phrase.vietnamese, phrase.chinese);
        applied = true;
    }
    // With no match the caller's original, untrimmed and unnormalised text comes back; with a
    // match the trimmed NFC text with its replacements.
    return applied ? working : text;
}

} // namespace ServerMsgLocalizer

} // namespace kivo
