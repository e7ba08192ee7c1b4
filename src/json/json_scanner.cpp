#include "json/json_scanner.h"

#include "json/json_text.h"
#include "util/text_util.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kivo {

namespace {

// More digits than this may not fit in 64 bits, and the full parser reads
// such a number as a double.
constexpr int kMaxIntegerDigits = 18;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The end of the run of string bytes from `p` that need no decoding: up to a
// quote, a backslash or a control character. `ascii` turns false when the
// run holds a byte of a multi-byte character.
const char* plainRunEnd(const char* p, const char* end, bool& ascii) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(bytes, lastControl), lastControl);
        const int stops = _mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)), control));
        const int high = _mm_movemask_epi8(bytes);
        if (stops != 0) {
            const int n = __builtin_ctz(static_cast<unsigned>(stops));
            if (high & ((1 << n) - 1)) ascii = false;
            return p + n;
        }
        if (high != 0) ascii = false;
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c < 0x20) break;
        if (c >= 0x80) ascii = false;
    }
    return p;
}

} // namespace

bool JsonScanner::takeWord(const char* word) {
    const auto length = static_cast<qsizetype>(std::strlen(word));
    if (m_end - m_p < length || std::memcmp(m_p, word, static_cast<size_t>(length)) != 0)
        return false;
    m_p += length;
    return true;
}

std::optional<QByteArrayView> JsonScanner::key() {
    if (!take('"')) return {};
    const char* start = m_p;
    bool ascii = true;
    m_p = plainRunEnd(m_p, m_end, ascii);
    // A key with an escape or a control character is not taken.
    if (m_p == m_end || *m_p != '"') return {};
    const QByteArrayView name(start, m_p - start);
    ++m_p;
    if (!ascii && !isValidUtf8(name)) return {};
    if (!take(':')) return {};
    return name;
}

// After the opening quote; reads through the closing one. `out` may be null
// when the string is only skipped.
bool JsonScanner::readString(QString* out) {
    // Most strings hold no escape: one run up to the closing quote.
    const char* run = m_p;
    bool ascii = true;
    m_p = plainRunEnd(m_p, m_end, ascii);
    if (m_p == m_end || static_cast<unsigned char>(*m_p) < 0x20) return false;
    if (*m_p == '"') {
        const QByteArrayView text(run, m_p - run);
        if (!ascii && !isValidUtf8(text)) return false;
        ++m_p;
        if (out)
            *out = ascii ? QString::fromLatin1(text.data(), text.size()) : QString::fromUtf8(text);
        return true;
    }
    // A string with escapes is decoded into one buffer: its bytes bound its
    // length in UTF-16 units.
    if (out) {
        const char* end = m_p;
        while (end < m_end && *end != '"')
            end += *end == '\\' ? 2 : 1;
        if (end >= m_end) return false;
        out->reserve(end - run);
    }
    for (;;) {
        const QByteArrayView text(run, m_p - run);
        if (!ascii && !isValidUtf8(text)) return false;
        if (out && !text.isEmpty()) {
            if (ascii)
                out->append(QLatin1StringView(text.data(), text.size()));
            else
                out->append(QString::fromUtf8(text));
        }
        if (*m_p++ == '"') return true;
        if (!readEscape(out)) return false;
        run = m_p;
        ascii = true;
        m_p = plainRunEnd(m_p, m_end, ascii);
        if (m_p == m_end || static_cast<unsigned char>(*m_p) < 0x20) return false;
    }
}

// After a backslash: one escape, appended to `out` when given.
bool JsonScanner::readEscape(QString* out) {
    if (m_p == m_end) return false;
    char16_t unit = 0;
    switch (*m_p++) {
    case '"':
        unit = u'"';
        break;
    case '\\':
        unit = u'\\';
        break;
    case '/':
        unit = u'/';
        break;
    case 'b':
        unit = u'\b';
        break;
    case 'f':
        unit = u'\f';
        break;
    case 'n':
        unit = u'\n';
        break;
    case 'r':
        unit = u'\r';
        break;
    case 't':
        unit = u'\t';
        break;
    case 'u': {
        auto hex4 = [this](char16_t* value) {
            if (m_end - m_p < 4) return false;
            int v = 0;
            for (int i = 0; i < 4; ++i) {
                const int h = hexValue(m_p[i]);
                if (h < 0) return false;
                v = v * 16 + h;
            }
            m_p += 4;
            *value = static_cast<char16_t>(v);
            return true;
        };
        if (!hex4(&unit) || unit == 0) return false;
        if (QChar::isLowSurrogate(unit)) return false;
        if (QChar::isHighSurrogate(unit)) {
            char16_t low = 0;
            if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u') return false;
            m_p += 2;
            if (!hex4(&low) || !QChar::isLowSurrogate(low)) return false;
            if (out) {
                out->append(QChar(unit));
                out->append(QChar(low));
            }
            return true;
        }
        break;
    }
    default:
        return false;
    }
    if (out) out->append(QChar(unit));
    return true;
}

// A number whose integer part the full parser reads exactly (at most 18
// digits), followed by a fraction only where `fraction` allows one; never an
// exponent. `integer`, when given, gets the integer part.
bool JsonScanner::readNumber(bool fraction, qint64* integer) {
    const bool negative = m_p < m_end && *m_p == '-';
    if (negative) ++m_p;
    if (m_p == m_end || !isDigit(*m_p)) return false;
    qint64 value = 0;
    if (*m_p == '0') {
        ++m_p;
    } else {
        int digits = 0;
        while (m_p < m_end && isDigit(*m_p)) {
            if (++digits > kMaxIntegerDigits) return false;
            value = value * 10 + (*m_p++ - '0');
        }
    }
    if (fraction && m_p < m_end && *m_p == '.') {
        ++m_p;
        if (m_p == m_end || !isDigit(*m_p)) return false;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    if (m_p < m_end && (isDigit(*m_p) || *m_p == '.' || *m_p == 'e' || *m_p == 'E')) return false;
    if (integer) *integer = negative ? -value : value;
    return true;
}

bool JsonScanner::skipValue() {
    return skipValue(0);
}

bool JsonScanner::skipValue(int depth) {
    skipSpace();
    if (m_p == m_end) return false;
    switch (*m_p) {
    case '{':
        if (++depth > kMaxDepth) return false;
        ++m_p;
        if (take('}')) return true;
        do {
            if (!take('"') || !readString(nullptr) || !take(':') || !skipValue(depth)) return false;
        } while (take(','));
        return take('}');
    case '[':
        if (++depth > kMaxDepth) return false;
        ++m_p;
        if (take(']')) return true;
        do {
            if (!skipValue(depth)) return false;
        } while (take(','));
        return take(']');
    case '"':
        ++m_p;
        return readString(nullptr);
    case 't':
        return takeWord("true");
    case 'f':
        return takeWord("false");
    case 'n':
        return takeWord("null");
    default:
        return readNumber(true, nullptr);
    }
}

std::optional<MemberValue> JsonScanner::value() {
    skipSpace();
    if (m_p == m_end) return {};
    switch (*m_p) {
    case '"': {
        ++m_p;
        QString text;
        if (!readString(&text)) return {};
        return MemberValue::ofText(std::move(text));
    }
    case 't':
        if (!takeWord("true")) return {};
        return MemberValue(QJsonValue(true));
    case 'f':
        if (!takeWord("false")) return {};
        return MemberValue(QJsonValue(false));
    case 'n':
        if (!takeWord("null")) return {};
        return MemberValue(QJsonValue(QJsonValue::Null));
    case '{':
    case '[': {
        const char* start = m_p;
        if (!skipValue()) return {};
        const auto parsed = parseJsonText(QByteArray(start, m_p - start));
        if (!parsed) return {};
        return MemberValue(*parsed);
    }
    default: {
        qint64 number = 0;
        if (!readNumber(false, &number)) return {};
        return MemberValue::ofInteger(number);
    }
    }
}

} // namespace kivo
