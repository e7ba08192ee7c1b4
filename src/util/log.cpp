/*
 * Escapes and bounds each log line, then writes it to standard output under a single mutex,
 * followed by a newline and a flush.
 */
#include "util/log.h"

#include <QMutex>

#include <algorithm>
#include <cstdio>

namespace kivo {

namespace {

// Covers the C0 controls, DEL through the C1 range, and U+2028 and U+2029, which can also break a
// line.
bool isControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

QString escaped(char16_t c) {
    switch (c) {
    case u'\n':
        return QStringLiteral("\\n");
    case u'\r':
        return QStringLiteral("\\r");
    case u'\t':
        return QStringLiteral("\\t");
    default:
        return QStringLiteral("\\u%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'));
    }
}

} // namespace

QString loggableLine(QStringView line, qsizetype maxLength) {
    QString out;
    out.reserve(std::min(line.size(), maxLength) + 16);
    qsizetype i = 0;
    for (; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        if (isControl(c)) {
            const QString piece = escaped(c);
            if (out.size() + piece.size() > maxLength) break;
            out += piece;
            continue;
        }
        // A surrogate pair is kept whole or left out whole.
        const qsizetype width = QChar::isHighSurrogate(c) && i + 1 < line.size() ? 2 : 1;
        if (out.size() + width > maxLength) break;
        out += line.mid(i, width);
        i += width - 1;
    }
    // i is where copying stopped, so N counts source units left out, not escaped units.
    if (i < line.size()) out += QStringLiteral("…(%1 more)").arg(line.size() - i);
    return out;
}

void logLine(const QString& line) {
    static QMutex mutex;
    // Escaping and encoding happen before the lock, so the mutex guards only the write.
    const QByteArray bytes = loggableLine(line).toUtf8();
    QMutexLocker lock(&mutex);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString maskSecret(const QString& secret) {
    // Empty stays empty, so a log line still shows whether a secret was set at all.
    return secret.isEmpty() ? QString() : QStringLiteral("***");
}

} // namespace kivo
