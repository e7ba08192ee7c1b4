// Decoding of incoming IM frames: 10,000 typical one-to-one message notices
// (603) per batch, as plain text and gzip-compressed; and where the time of
// a compressed frame goes: our inflater alone, zlib's inflate alone on a
// reused stream, and zlib's stream set-up and tear-down alone.
#include "network/gzip.h"
#include "network/im_frame.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <zlib.h>

namespace {
constexpr int kBatch = 10000;

QByteArray gzip(const QByteArray& bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))),
                   '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A message notice as the server sends it: an encrypted text with its
// session fields, about 450 bytes.
QByteArray notice(int n) {
    const QJsonObject body{
        {QStringLiteral("mid"), QString::number(880000 + n)},
        {QStringLiteral("chatlinkid"), -(1000 + n % 50)},
        {QStringLiteral("uid"), 10000 + n % 7},
        {QStringLiteral("touid"), 20001},
        {QStringLiteral("f"), 10000 + n % 7},
        {QStringLiteral("nick"), QStringLiteral("张三")},
        {QStringLiteral("avatar"), QStringLiteral("/upload/avatar/2024/01/02/a1b2c3.png")},
        {QStringLiteral("ct"), 1},
        {QStringLiteral("c"), QStringLiteral("SM4v1|3q2+7w==|k9V0mXcYb2F1aGxqZnNkZmxranNkbGZrYQ==|"
                                             "ZmFrZXRhZ2ZvcmJlbmNobWFya2luZw==")},
        {QStringLiteral("t"), QStringLiteral("2024-05-06 07:08:09")},
        {QStringLiteral("readflag"), 2},
        {QStringLiteral("sendbysys"), 2},
        {QStringLiteral("encryptflag"), 1},
        {QStringLiteral("encryptver"), 1},
        {QStringLiteral("operbizdata"), QString()},
        {QStringLiteral("frommsgid"), 0},
        {QStringLiteral("sysflag"), 2},
        {QStringLiteral("msgresume"), QStringLiteral("[消息]")},
    };
    return "00603" + QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void decodeBatch(benchmark::State& state, bool compressed) {
    std::vector<QByteArray> frames;
    frames.reserve(kBatch);
    qint64 bytes = 0;
    for (int n = 0; n < kBatch; ++n) {
        frames.push_back(compressed ? "x0" + gzip(notice(n)) : notice(n));
        bytes += frames.back().size();
    }
    for (auto _ : state) {
        for (const QByteArray& frame : frames) {
            kivo::IMFrame decoded = kivo::decodeWSFrame(frame);
            benchmark::DoNotOptimize(decoded);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["frame_bytes"] = static_cast<double>(bytes) / kBatch;
}

std::vector<QByteArray> compressedBatch() {
    std::vector<QByteArray> streams;
    streams.reserve(kBatch);
    for (int n = 0; n < kBatch; ++n)
        streams.push_back(gzip(notice(n)));
    return streams;
}

// kivo::gunzipped alone: stream set-up, inflate, the pass buffer and the
// result, as the decoder runs it.
void BM_GunzipNotice603(benchmark::State& state) {
    const std::vector<QByteArray> streams = compressedBatch();
    for (auto _ : state) {
        for (const QByteArray& stream : streams) {
            QByteArray inflated = kivo::gunzipped(stream, kivo::kMaxFrameBytes);
            benchmark::DoNotOptimize(inflated);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// zlib's inflate alone: one stream reset between frames (no allocation),
// output into a fixed buffer.
void BM_InflateOnlyNotice603(benchmark::State& state) {
    const std::vector<QByteArray> streams = compressedBatch();
    z_stream z{};
    inflateInit2(&z, 31);
    std::vector<Bytef> out(64 * 1024);
    for (auto _ : state) {
        for (const QByteArray& stream : streams) {
            inflateReset(&z);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
            z.avail_in = static_cast<uInt>(stream.size());
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            const int status = inflate(&z, Z_NO_FLUSH);
            benchmark::DoNotOptimize(status);
            benchmark::DoNotOptimize(out.data());
        }
    }
    inflateEnd(&z);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// zlib's per-stream cost alone: inflateInit2 and inflateEnd with the first
// bytes of the header, so that the window is allocated as in a real frame.
void BM_InflateSetupNotice603(benchmark::State& state) {
    const std::vector<QByteArray> streams = compressedBatch();
    Bytef out[1];
    for (auto _ : state) {
        for (const QByteArray& stream : streams) {
            z_stream z{};
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
            z.avail_in = 10; // the gzip header: no deflate data yet
            inflateInit2(&z, 31);
            z.next_out = out;
            z.avail_out = 1;
            inflate(&z, Z_NO_FLUSH);
            inflateEnd(&z);
            benchmark::DoNotOptimize(z.total_out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_DecodeNotice603Plain(benchmark::State& state) {
    decodeBatch(state, false);
}
void BM_DecodeNotice603Gzip(benchmark::State& state) {
    decodeBatch(state, true);
}

BENCHMARK(BM_DecodeNotice603Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeNotice603Gzip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GunzipNotice603)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateOnlyNotice603)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateSetupNotice603)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
