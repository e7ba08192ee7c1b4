/*
 * Draws demo pictures in memory and serves them through the fake HTTP server. demoPicture hashes
 * the path to a hue, paints a sky gradient, a translucent sun glow and a hill silhouette, then
 * encodes JPEG or, failing that, PNG. installDemoPictures gives each path a handler that draws its
 * picture on the first request and replays the stored reply after that.
 */
#include "fakezorq/demo_pictures.h"

#include "fakezorq/fake_zorq.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <memory>
#include <optional>

namespace fakezorq {

QByteArray demoPicture(const QString& path, int width, int height) {
    const size_t seed = qHash(path);
    // The hash fixes the palette: a hash of 1000 gives hue 280, a sky fading to hue 320 and hills
    // at hue 100, so one path always gets the same picture.
    const int hue = int(seed % 360);
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor::fromHsv(hue, 90, 240));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 140, 170));
    painter.fillRect(image.rect(), sky);
    QRadialGradient sun(width * 0.72, height * 0.3, height * 0.22);
    sun.setColorAt(0, QColor(255, 250, 230, 230));
    sun.setColorAt(1, QColor(255, 250, 230, 0));
    painter.fillRect(image.rect(), sun);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((hue + 180) % 360, 80, 110));
    // The corners scale with the size; at the default 480 by 360 the ridge runs through (0,240),
    // (120,180), (240,240), (360,198) and (480,270).
    const QPolygon hills{{0, height},
                         {0, height * 2 / 3},
                         {width / 4, height / 2},
                         {width / 2, height * 2 / 3},
                         {width * 3 / 4, height * 11 / 20},
                         {width, height * 3 / 4},
                         {width, height}};
    painter.drawPolygon(hills);
    painter.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG needs the image-format plugin; PNG is always there.
    if (!image.save(&buffer, "JPEG", 85)) {
        // A failed JPEG save may have left bytes behind, so clearing and rewinding makes the PNG
        // start at offset zero.
        bytes.clear();
        buffer.seek(0);
        image.save(&buffer, "PNG");
    }
    return bytes;
}

void installDemoPictures(FakeZorq& http, const QStringList& paths) {
    for (const QString& path : paths) {
        // Drawn when first asked for: most servers of the tests never are.
        auto picture = std::make_shared<std::optional<Reply>>();
        http.setHandler(path, [path, picture](const RecordedRequest&) {
            if (!*picture) {
                const QByteArray bytes = demoPicture(path);
                // The type is read from the bytes, because the PNG fallback can stand in for JPEG.
                const QByteArray type = bytes.startsWith("\x89PNG") ? "image/png" : "image/jpeg";
                *picture = Reply::raw(200, bytes, type);
            }
            return **picture;
        });
    }
}

} // namespace fakezorq
