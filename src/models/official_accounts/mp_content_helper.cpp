#include "models/official_accounts/mp_content_helper.h"

#include "config/app_config.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace kivo::MpContentHelper {

namespace {

constexpr QRegularExpression::PatternOptions kBodyOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption |
    QRegularExpression::UseUnicodePropertiesOption;

// The patterns that pull media out of a body, in the order they run.
// Pattern 2 is the attachment note whose second token wins.
constexpr int kNotePattern = 1;
const char* const kParsePatterns[] = {
    R"re(<a[^>]+href\s*=\s*["']([^"']+)["'][^>]*>\s*附件[^<]*</a>)re",
    R"re(附件[：:]\s*([^\s\n]+)(?:\s+(\S+))?)re",
    R"re(\[附件\]([^\s\]]+))re",
    R"re(<(?:img|ing)\s*=\s*"([^"]+)"\s*/?>)re",
    R"re(<(?:img|ing)\s*=\s*'([^']+)'\s*/?>)re",
    R"re(<img[^>]+src\s*=\s*"([^"]+)"[^>]*/?>)re",
    R"re(<img[^>]+src\s*=\s*'([^']+)'[^>]*/?>)re",
};

// Whether every match of the pattern ends on ">": its last character, past
// the closing brackets of its groups, is that literal.
bool endsOnTagClose(const QString& pattern) {
    qsizetype end = pattern.size();
    while (end > 0 && pattern.at(end - 1) == u')' && (end < 2 || pattern.at(end - 2) != u'\\'))
        --end;
    return end > 0 && pattern.at(end - 1) == u'>';
}

// One match to take out of a text: where it lies and the text it gives.
struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
    QString value;
};

// Calls `visit` on every match of `re` in `text`, first to last. An
// expression that must end on ">" cannot match past the last ">" of the
// text, so the search stops there: a long run of unclosed tags at the end
// costs nothing.
template <class Visit>
void forEachMatch(const QRegularExpression& re, const QString& text, Visit visit) {
    if (!re.isValid()) return;
    QStringView subject(text);
    if (endsOnTagClose(re.pattern())) {
        const qsizetype last = text.lastIndexOf(u'>');
        if (last < 0) return;
        subject = subject.first(last + 1);
    }
    QRegularExpressionMatchIterator it = re.globalMatch(subject);
    while (it.hasNext())
        visit(it.next());
}

// The text with each span (first to last, not overlapping) replaced by its
// value, built in one pass; the text itself when there is none.
QString rebuilt(const QString& text, const QList<Span>& spans) {
    if (spans.isEmpty()) return text;
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    for (const Span& span : spans) {
        out += QStringView(text).sliced(at, span.start - at);
        out += span.value;
        at = span.end;
    }
    out += QStringView(text).sliced(at);
    return out;
}

// A text rewritten pass after pass: each pass writes into the buffer the
// one before left, so that a long article costs two buffers, not one per
// pass (fresh memory is what a large rewrite costs most).
class Rewrite {
public:
    explicit Rewrite(QString text)
        : m_text(std::move(text)) {}

    const QString& text() const { return m_text; }
    QString take() { return std::move(m_text); }
    void clear() { m_text.clear(); }

    void apply(const QList<Span>& spans) {
        if (spans.isEmpty()) return;
        m_spare.resize(0);
        m_spare.reserve(m_text.size());
        qsizetype at = 0;
        for (const Span& span : spans) {
            m_spare += QStringView(m_text).sliced(at, span.start - at);
            m_spare += span.value;
            at = span.end;
        }
        m_spare += QStringView(m_text).sliced(at);
        std::swap(m_text, m_spare);
    }

    // Every match of `re` replaced by `replacement`.
    void replaceAll(const QRegularExpression& re, const QString& replacement = {}) {
        QList<Span> spans;
        forEachMatch(re, m_text, [&spans, &replacement](const QRegularExpressionMatch& m) {
            spans.append(Span{m.capturedStart(), m.capturedEnd(), replacement});
        });
        apply(spans);
    }

private:
    QString m_text;
    QString m_spare;
};

// Runs `replacer` on each match from the last to the first, so that the
// values are seen in reverse text order, and takes every match out of the
// text (the replacers here all answer nothing). The value is group 2 when
// the pattern has it and it took part with some text, else group 1 when the
// pattern has groups, else the whole match.
void replaceMatches(Rewrite& text, const QRegularExpression& re,
                    const std::function<QString(const QString&)>& replacer) {
    const int groups = re.captureCount();
    QList<Span> spans;
    forEachMatch(re, text.text(), [&spans, groups](const QRegularExpressionMatch& m) {
        QString value;
        if (groups >= 2 && !m.captured(2).isEmpty())
            value = m.captured(2);
        else if (groups >= 1)
            value = m.captured(1);
        else
            value = m.captured(0);
        spans.append(Span{m.capturedStart(), m.capturedEnd(), std::move(value)});
    });
    for (qsizetype i = spans.size() - 1; i >= 0; --i)
        spans[i].value = replacer(spans.at(i).value);
    text.apply(spans);
}

// The list of media URLs being collected, without duplicates.
class Collector {
public:
    void add(const QString& value) {
        const QString trimmed = value.trimmed();
        if (trimmed.isEmpty()) return;
        const std::optional<QUrl> url = AppConfig::resolveResourceURL(trimmed);
        if (!url) return;
        const QString key = url->toString(QUrl::FullyEncoded);
        if (m_seen.contains(key)) return;
        m_seen.insert(key);
        m_urls.append(*url);
    }
    bool isEmpty() const { return m_urls.isEmpty(); }
    QList<QUrl> take() { return std::move(m_urls); }

private:
    QList<QUrl> m_urls;
    QSet<QString> m_seen;
};

QString plainText(Rewrite& rewrite) {
    static const QRegularExpression imgTags(QStringLiteral("(?i)</?img[^>]*>"));
    static const QRegularExpression breaks(QStringLiteral("(?i)<br\\s*/?>"));
    static const QRegularExpression paragraphEnds(QStringLiteral("(?i)</p\\s*>"));
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    rewrite.replaceAll(imgTags);
    rewrite.replaceAll(breaks, QStringLiteral("\n"));
    rewrite.replaceAll(paragraphEnds, QStringLiteral("\n"));
    rewrite.replaceAll(tags);
    QString text = rewrite.take();
    // Each entity once, in this order: "&amp;lt;" becomes "&lt;".
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    return std::move(text).trimmed();
}

const QList<QRegularExpression>& parseExpressions() {
    static const QList<QRegularExpression> list = [] {
        QList<QRegularExpression> out;
        for (const char* pattern : kParsePatterns)
            out.append(QRegularExpression(QString::fromUtf8(pattern), kBodyOptions));
        return out;
    }();
    return list;
}

QString rewriteEqImageTags(const QString& text) {
    static const QRegularExpression doubleQuoted(
        QStringLiteral(R"re(<\s*(?:img|ing)\s*=\s*"([^"]+)"\s*/?>)re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression singleQuoted(
        QStringLiteral(R"re(<\s*(?:img|ing)\s*=\s*'([^']+)'\s*/?>)re"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    for (const QRegularExpression* re : {&doubleQuoted, &singleQuoted}) {
        QList<Span> spans;
        forEachMatch(*re, out, [&spans](const QRegularExpressionMatch& m) {
            const QString value = m.captured(1);
            const std::optional<QUrl> url = AppConfig::resolveResourceURL(value);
            const QString address =
                url ? url->toString(QUrl::FullyEncoded) : escapeAttribute(value);
            spans.append(Span{m.capturedStart(), m.capturedEnd(),
                              QStringLiteral("<img src=\"") + address + QStringLiteral("\" />")});
        });
        out = rebuilt(out, spans);
    }
    return out;
}

} // namespace

bool isHTML(const QString& text) {
    for (const char* marker : {"<img", "<p", "<div", "<br", "<a ", "</"})
        if (text.contains(QLatin1StringView(marker), Qt::CaseInsensitive)) return true;
    return false;
}

bool isLikelyMediaPath(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || isHTML(trimmed)) return false;
    const QString lower = trimmed.toLower();
    if (lower.startsWith(u"http://") || lower.startsWith(u"https://") || lower.startsWith(u'/')) {
        static const QRegularExpression media(
            QStringLiteral(R"re(\.(png|jpe?g|gif|webp|bmp|mp4|mov|m4v|mp3|m4a|aac)(\?.*)?$)re"));
        if (media.match(lower).hasMatch()) return true;
        return lower.contains(u"/img/") || lower.contains(u"/image/") ||
               lower.contains(u"/content/file/");
    }
    static const QRegularExpression picture(QStringLiteral(R"re(\.(png|jpe?g|gif|webp|bmp)$)re"),
                                            QRegularExpression::CaseInsensitiveOption);
    return picture.match(lower).hasMatch();
}

Parsed parse(const std::optional<QString>& text) {
    if (!text) return {};
    Rewrite rest(text->trimmed());
    if (rest.text().isEmpty()) return {};
    Collector urls;
    const QList<QRegularExpression>& patterns = parseExpressions();
    for (int i = 0; i < patterns.size(); ++i) {
        replaceMatches(rest, patterns.at(i), [&urls, i](const QString& value) {
            if (i == kNotePattern) {
                static const QRegularExpression blanks(
                    QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
                const QStringList pieces = value.split(blanks, Qt::SkipEmptyParts);
                if (!pieces.isEmpty()) urls.add(pieces.last());
            } else {
                urls.add(value);
            }
            return QString();
        });
    }
    if (urls.isEmpty() && isLikelyMediaPath(rest.text())) {
        urls.add(rest.text());
        rest.clear();
    }
    QString prose = plainText(rest);
    return Parsed{std::move(prose), urls.take()};
}

QString fixHTMLImageURLs(const QString& html) {
    static const QRegularExpression sources(QStringLiteral(R"re(src=["']([^"']+)["'])re"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<Span> spans;
    forEachMatch(sources, html, [&spans](const QRegularExpressionMatch& m) {
        const QString value = m.captured(1);
        if (value.startsWith(u"http://") || value.startsWith(u"https://") ||
            value.startsWith(u"data:"))
            return;
        // Only the address changes; the quotes stay as they were.
        if (const std::optional<QUrl> url = AppConfig::resolveResourceURL(value))
            spans.append(
                Span{m.capturedStart(1), m.capturedEnd(1), url->toString(QUrl::FullyEncoded)});
    });
    return rewriteEqImageTags(rebuilt(html, spans));
}

QString escapeAttribute(const QString& text) {
    QString out = text;
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'"', QStringLiteral("&quot;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    return out;
}

} // namespace kivo::MpContentHelper
