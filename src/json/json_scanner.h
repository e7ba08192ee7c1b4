#pragma once

#include "json/member_value.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace kivo {

// A forward reader over UTF-8 JSON text for the large lists the server sends,
// which reads the members a record wants straight from the text instead of
// building a document first.
//
// It understands a strict, common subset of JSON: integers of up to 18
// digits, strings without raw control characters or unpaired surrogate
// escapes, keys without escapes, nesting at most kMaxDepth deep. Anything
// else (and anything that is not JSON at all) makes a step fail; the caller
// then reads the text with the full parser instead. Within the subset, what
// it reads is exactly what QJsonDocument reads.
class JsonScanner {
public:
    static constexpr int kMaxDepth = 64;

    explicit JsonScanner(QByteArrayView text)
        : m_begin(text.data())
        , m_p(text.data())
        , m_end(text.data() + text.size()) {}

    // Skips white space, then takes `c` if it is next.
    bool take(char c) {
        skipSpace();
        if (m_p == m_end || *m_p != c) return false;
        ++m_p;
        return true;
    }
    // Skips white space and tells whether `c` is next, without taking it.
    bool peek(char c) {
        skipSpace();
        return m_p < m_end && *m_p == c;
    }
    // True when only white space is left.
    bool atEnd() {
        skipSpace();
        return m_p == m_end;
    }
    qsizetype offset() const { return m_p - m_begin; }

    // An object key (after white space, up to and including its colon), as
    // its bytes; nothing for a key with escapes.
    std::optional<QByteArrayView> key();
    // Skips one value, checking it as it goes.
    bool skipValue();
    // Reads one value: scalars directly, an object or array through the full
    // parser on its own text.
    std::optional<MemberValue> value();

private:
    bool skipValue(int depth);
    bool readString(QString* out);
    bool readEscape(QString* out);
    bool readNumber(bool fraction, qint64* integer);
    bool takeWord(const char* word);
    void skipSpace() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    const char* m_begin;
    const char* m_p;
    const char* m_end;
};

} // namespace kivo
