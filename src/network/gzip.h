#pragma once

#include <QByteArray>

namespace kivo {

// The inflated bytes of one gzip stream (header and CRC-32 trailer required;
// bare zlib and raw deflate are refused). Throws APIError::server when the input
// is empty, damaged or ends before the stream does; never returns a partial
// result.
QByteArray gunzipped(const QByteArray& data);

} // namespace kivo
