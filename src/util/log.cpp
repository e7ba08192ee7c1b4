#include "util/log.h"

#include <QMutex>

#include <cstdio>

namespace kivo {

void logLine(const QString& line) {
    static QMutex mutex;
    const QByteArray bytes = line.toUtf8();
    QMutexLocker lock(&mutex);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString maskSecret(const QString& secret) {
    return secret.isEmpty() ? QString() : QStringLiteral("***");
}

} // namespace kivo
