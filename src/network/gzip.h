#pragma once

#include <QByteArray>

namespace kivo {

// The inflated bytes of one gzip stream (header and CRC-32 trailer required;
// bare zlib and raw deflate are refused). Throws APIError::server when the input
// is empty, damaged, ends before the stream does, or would inflate to more than
// `maxSize` bytes; never returns a partial result. A few kilobytes of deflate
// can stand for gigabytes, so every caller states what it is ready to hold.
QByteArray gunzipped(const QByteArray& data, qsizetype maxSize);

} // namespace kivo
