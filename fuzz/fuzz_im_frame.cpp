// Feeds arbitrary WebSocket messages to the IM frame decoder: it must either
// decode or throw its own error, never crash, hang or touch memory it does
// not own.
#include "network/gzip.h"
#include "network/im_frame.h"
#include "util/api_error.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The decoder logs every body it cannot read; the fuzzer's own report
    // goes to standard error.
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const kivo::IMFrame frame = kivo::decodeWSFrame(bytes);
        if (frame.rawCode < -9999 || frame.rawCode > 99999) std::abort();
        if (frame.command != kivo::imCommandFromRaw(frame.rawCode)) std::abort();
        if (frame.command) {
            const kivo::IMFrame again = kivo::decodeWSFrame(kivo::encodeTextFrame(*frame.command));
            if (again.rawCode != frame.rawCode || again.body) std::abort();
        }
        // As the connection decodes it: a page of history kept as text is
        // the body the parsed decoding read, and nothing else changes.
        const kivo::IMFrame kept = kivo::decodeWSFrame(bytes, kivo::HistoryBodies::asText);
        if (kept.rawCode != frame.rawCode || kept.command != frame.command) std::abort();
        if (kept.pageText.isNull()
                ? kept.body != frame.body
                : kept.body || kivo::parseFrameBody(kept.rawCode, kept.pageText) != frame.body)
            std::abort();
    } catch (const kivo::APIError&) {
    }
    // The inflater on its own, from the first byte on.
    try {
        kivo::gunzipped(bytes, kivo::kMaxFrameBytes);
    } catch (const kivo::APIError&) {
    }
    return 0;
}
