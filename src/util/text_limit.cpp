/*
 * Shortens outside text to a limit, dropping a trailing high surrogate so that a pair is never
 * split.
 */
#include "util/text_limit.h"

#include <algorithm>

namespace kivo {

QString textBeginning(const QString& text, qsizetype limit) {
    if (text.size() <= limit) return text;
    qsizetype end = std::max<qsizetype>(limit, 0);
    if (end > 0 && text.at(end - 1).isHighSurrogate()) --end;
    return text.left(end) + QChar(0x2026);
}

} // namespace kivo
