#include "network/gzip.h"

#include "util/api_error.h"

#include <zlib.h>

namespace kivo {

namespace {
constexpr int kGzipOnlyWindowBits = 31; // 15-bit window, gzip wrapper only
constexpr qsizetype kPassSize = 64 * 1024;

// Ends the stream in every exit path, so a failure never leaks zlib state.
struct InflateStream {
    z_stream stream{};
    bool started = false;
    ~InflateStream() {
        if (started) inflateEnd(&stream);
    }
};

[[noreturn]] void failInflate(int status) {
    throw APIError::server(QStringLiteral("gzip 解压失败 (%1)").arg(status));
}
} // namespace

QByteArray gunzipped(const QByteArray& data, qsizetype maxSize) {
    if (data.isEmpty()) throw APIError::server(QStringLiteral("gzip 数据为空"));

    InflateStream z;
    // zlib never writes through next_in; the cast only satisfies its API.
    z.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.stream.avail_in = static_cast<uInt>(data.size());
    const int initStatus = inflateInit2(&z.stream, kGzipOnlyWindowBits);
    if (initStatus != Z_OK) {
        throw APIError::server(QStringLiteral("gzip 初始化失败 (%1)").arg(initStatus));
    }
    z.started = true;

    QByteArray result;
    // Only the bytes zlib writes are ever read, so the pass buffer is reused
    // without clearing it.
    QByteArray pass(kPassSize, Qt::Uninitialized);
    while (true) {
        z.stream.next_out = reinterpret_cast<Bytef*>(pass.data());
        z.stream.avail_out = static_cast<uInt>(kPassSize);
        const int status = inflate(&z.stream, Z_NO_FLUSH);
        const qsizetype produced = kPassSize - static_cast<qsizetype>(z.stream.avail_out);
        if (status == Z_STREAM_ERROR || status == Z_DATA_ERROR || status == Z_MEM_ERROR) {
            failInflate(status);
        }
        // Checked before the bytes are kept, so a bomb stops at the cap
        // instead of after the allocation it was aiming for.
        if (produced > maxSize - result.size()) {
            throw APIError::server(QStringLiteral("gzip 解压后超过 %1 字节").arg(maxSize));
        }
        result.append(pass.constData(), produced);
        if (status == Z_STREAM_END) break;
        // The whole input was handed over at once, so a pass without progress
        // (Z_BUF_ERROR: the stream stops before its end; Z_NEED_DICT) can never
        // be followed by one with progress: the stream is cut short.
        if (status != Z_OK) failInflate(status);
    }
    return result;
}

} // namespace kivo
