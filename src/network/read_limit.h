#pragma once

// How much of an answer the HTTP client reads, and how long one request may
// take in all. A server can send an endless body or trickle one byte at a
// time; both must end in an error, never in exhausted memory or a request
// that waits forever.

#include <QtGlobal>

#include <chrono>

namespace kivo {

// What an answer is, which decides its bounds.
enum class AnswerKind {
    apiAnswer, // an API answer (JSON), read into memory
    upload,    // the answer to a multipart upload: the body may take long to send
    image,     // an image read into memory
    media,     // a media file or document, streamed to a file
    package,   // a mini-program package (zip), read into memory
};

struct ReadLimit {
    qint64 maxBytes = 0;
    // From the first byte sent to the last byte read, redirects included.
    std::chrono::milliseconds deadline{0};
};

constexpr ReadLimit defaultReadLimit(AnswerKind kind) {
    using namespace std::chrono_literals;
    constexpr qint64 kMiB = 1024 * 1024;
    switch (kind) {
    case AnswerKind::apiAnswer:
        return {64 * kMiB, 2min};
    case AnswerKind::upload:
        return {64 * kMiB, 30min};
    case AnswerKind::image:
        return {32 * kMiB, 2min};
    case AnswerKind::media:
        return {2048 * kMiB, 2h};
    case AnswerKind::package:
        return {256 * kMiB, 15min};
    }
    return {64 * kMiB, 2min};
}

// How far a download may run past the size its message declared. The figure
// may be rounded by the sender; a body that goes on beyond it is not the file
// that was announced, whatever its kind's cap would still allow.
inline constexpr qint64 kDeclaredSizeAllowance = 64 * 1024;

} // namespace kivo
