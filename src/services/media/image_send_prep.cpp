/*
 * Shrinks and re-encodes images before upload. decode reads the bytes with a memory limit and,
 * when the format allows, at the target size. prepare scales the result into a fresh bitmap and
 * writes it as JPEG under a ".jpg" name. Any failed step returns the input untouched. prepareAsync
 * runs prepare on the thread pool unless the original is to be kept.
 */
#include "services/media/image_send_prep.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent>

#include <QCoroFuture>

#include <algorithm>
#include <cmath>

namespace kivo::ImageSendPrep {

namespace {

// Declared ahead because decode, defined first, needs it.
QSize targetSize(QSize source);

std::optional<QImage> decode(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    // The buffer only ever reads from data, so a failed open surfaces later as a null image from
    // the reader.
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecodeLimitMiB);
    // Orientation tags are left alone: the pixels are sent as stored.
    reader.setAutoTransform(false);
    // Formats that can decode at a smaller size (JPEG) go straight to the
    // target, which spares the memory of the full picture.
    const QSize stored = reader.size();
    if (stored.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const QSize target = targetSize(stored);
        if (target != stored) reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

// A 4000×3000 picture scales by 1920/4000 = 0.48 to 1920×1440. A 100×50 one keeps scale 1 and
// stays as it is. A 10000×3 strip would floor to 0 pixels high, which becomes 1.
QSize targetSize(QSize source) {
    const double longest = std::max(source.width(), source.height());
    const double scale = std::min(kMaxSide / longest, 1.0);
    const int w = std::max(static_cast<int>(std::floor(source.width() * scale)), 1);
    const int h = std::max(static_cast<int>(std::floor(source.height() * scale)), 1);
    return {w, h};
}

} // namespace

QString jpegName(const QString& fileName) {
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A leading dot names a hidden file rather than starting an extension.
    const bool hasExtension = dot > slash + 1;
    return (hasExtension ? fileName.left(dot) : fileName) + QStringLiteral(".jpg");
}

Prepared prepare(const QByteArray& data, const QString& fileName, bool keepOrigin) {
    const Prepared unchanged{data, fileName};
    if (keepOrigin) return unchanged;
    const std::optional<QImage> decoded = decode(data);
    if (!decoded || decoded->width() <= 0 || decoded->height() <= 0) return unchanged;

    // A null bitmap here means allocation failed, for example an oversized target.
    QImage bitmap(targetSize(decoded->size()), QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull()) return unchanged;
    bitmap.fill(Qt::transparent);
    {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Source mode copies the decoded pixels over the transparent fill without blending.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(QPoint(0, 0), bitmap.size()), *decoded);
    }

    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(kJpegQuality);
    // An empty result counts as a failure even when the writer reports success.
    if (!writer.write(bitmap) || jpeg.isEmpty()) return unchanged;
    return {jpeg, jpegName(fileName)};
}

QCoro::Task<Prepared> prepareAsync(QByteArray data, QString fileName, bool keepOrigin) {
    // Keeping the original skips the thread pool entirely.
    if (keepOrigin) co_return Prepared{data, fileName};
    QFuture<Prepared> future =
        QtConcurrent::run([data = std::move(data), fileName = std::move(fileName)] {
            return prepare(data, fileName, false);
        });
    co_return co_await future;
}

} // namespace kivo::ImageSendPrep
