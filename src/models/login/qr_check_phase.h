#pragma once

namespace kivo {

// Where a QR-code login stands at one poll.
enum class QRCheckPhase { pending, scanned, success, expired, unknown };

} // namespace kivo
