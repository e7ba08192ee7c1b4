#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace kivo {

// The login code as a picture: a QR code of the text's UTF-8 bytes at error
// correction level M, each module kQRScale pixels, black on white, with no
// quiet zone. Drawn scaled without smoothing, it stays crisp.
namespace QRCodeImage {

// None for an empty text or one the QR format cannot hold.
std::optional<QImage> generate(const QString& text);

} // namespace QRCodeImage

} // namespace kivo
