#include "views/login/qr_code_image.h"

#include "views/login/login_style.h"

#include <qrencode.h>

#include <memory>

namespace kivo::QRCodeImage {

namespace {

struct QRcodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

// Well above any login link, and below what the largest QR version holds.
constexpr qsizetype kMaxBytes = 2048;

} // namespace

std::optional<QImage> generate(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > kMaxBytes) return std::nullopt;
    // 8-bit mode: the bytes are taken as they are, NULs included.
    std::unique_ptr<QRcode, QRcodeDeleter> code(QRcode_encodeData(
        int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
        QR_ECLEVEL_M));
    if (!code || code->width <= 0) return std::nullopt;
    const int width = code->width;
    const int scale = LoginStyle::kQRScale;
    QImage image(width * scale, width * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRgb black = qRgb(0, 0, 0);
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!(code->data[y * width + x] & 1)) continue;
            for (int dy = 0; dy < scale; ++dy) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y * scale + dy));
                std::fill(line + x * scale, line + (x + 1) * scale, black);
            }
        }
    }
    return image;
}

} // namespace kivo::QRCodeImage
