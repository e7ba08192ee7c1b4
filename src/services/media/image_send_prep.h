#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

namespace kivo {

// Shrinks an image to at most 1920 pixels on its longest side and re-encodes
// it as JPEG before it is uploaded. It never fails: whenever a step cannot be
// done, the input comes back unchanged.
namespace ImageSendPrep {

inline constexpr int kMaxSide = 1920;
inline constexpr int kJpegQuality = 78; // compression factor 0.78
// Decoding refuses images whose pixels would take more memory than this, so
// a small file that claims a huge size cannot exhaust memory.
inline constexpr int kDecodeLimitMiB = 256;

struct Prepared {
    QByteArray data;
    QString fileName;
    friend bool operator==(const Prepared&, const Prepared&) = default;
};

// Synchronous; call it off the GUI thread (prepareAsync does).
Prepared prepare(const QByteArray& data, const QString& fileName, bool keepOrigin);

// prepare on the thread pool; resumes on the caller's thread.
QCoro::Task<Prepared> prepareAsync(QByteArray data, QString fileName, bool keepOrigin);

// The name without its last extension, followed by ".jpg".
QString jpegName(const QString& fileName);

} // namespace ImageSendPrep

} // namespace kivo
