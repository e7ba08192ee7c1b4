/*
 * Builds a Motion-JPEG AVI in memory. clipFrame paints and JPEG-encodes each frame; demoClipAvi
 * then writes the header list (main header, one video stream header and its format), a movi list
 * with every frame as a 00dc chunk, and an idx1 index pointing at each chunk. chunk and list do
 * all framing, so sizes nest correctly when lists hold chunks.
 */
#include "fakezorq/demo_clip.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>

#include <cmath>

namespace fakezorq {

namespace {

// Little-endian, low byte first: 0x10 becomes the bytes 10 00 00 00.
void putU32(QByteArray& out, quint32 value) {
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

void putU16(QByteArray& out, quint16 value) {
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// The size field counts the data only, not the pad byte added after odd data: a 5-byte body takes
// 4 + 4 + 5 + 1 = 14 bytes.
QByteArray chunk(const char* fourcc, const QByteArray& data) {
    QByteArray out(fourcc, 4);
    putU32(out, quint32(data.size()));
    out += data;
    if (data.size() % 2) out.append('\0');
    return out;
}

// The 4-byte type is passed as chunk data, so the LIST size includes it.
QByteArray list(const char* type, const QByteArray& data) {
    return chunk("LIST", QByteArray(type, 4) + data);
}

QByteArray clipFrame(int index, int frames, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    // The hue moves 4 degrees per frame from 200 and wraps at 360.
    const int hue = (200 + index * 4) % 360;
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor::fromHsv(hue, 110, 235));
    sky.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 150, 160));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Progress runs from 0 to 1 over the clip; a single frame stays at 0 rather than dividing by
    // zero. With 40 frames, frame 39 gives 1.
    const qreal progress = frames > 1 ? qreal(index) / (frames - 1) : 0;
    const qreal radius = height * 0.16;
    // x runs from radius to width minus radius, keeping the ball inside; y makes one sine period
    // (6.283 is about 2π) around mid-height, a quarter of the height high.
    const qreal x = radius + progress * (width - 2 * radius);
    const qreal y = height * 0.5 + height * 0.25 * std::sin(progress * 6.283);
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawEllipse(QPointF(x, y), radius, radius);
    painter.setBrush(QColor(5, 173, 138));
    painter.drawRect(QRectF(0, height - 8, width * progress, 8));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

} // namespace

QByteArray demoClipAvi(int frames, int fps, int width, int height) {
    QList<QByteArray> jpegs;
    // The largest frame sets the bytes-per-second rate and, plus 8 for the chunk header, the
    // suggested buffer size.
    quint32 largest = 0;
    for (int i = 0; i < frames; ++i) {
        jpegs.append(clipFrame(i, frames, width, height));
        largest = std::max(largest, quint32(jpegs.last().size()));
    }

    QByteArray avih;
    // fps must not be zero; 10 fps gives 100000 microseconds per frame.
    putU32(avih, quint32(1000000 / fps)); // microseconds per frame
    putU32(avih, largest * quint32(fps)); // max bytes per second
    putU32(avih, 0);                      // padding granularity
    putU32(avih, 0x10);                   // has an index
    putU32(avih, quint32(frames));
    putU32(avih, 0);           // initial frames
    putU32(avih, 1);           // streams
    putU32(avih, largest + 8); // suggested buffer size
    putU32(avih, quint32(width));
    putU32(avih, quint32(height));
    for (int i = 0; i < 4; ++i)
        putU32(avih, 0);

    // The stream header opens with type "vids" and handler "MJPG"; rate over scale, fps over 1,
    // gives frames per second.
    QByteArray strh("vidsMJPG", 8);
    putU32(strh, 0); // flags
    putU16(strh, 0); // priority
    putU16(strh, 0); // language
    putU32(strh, 0); // initial frames
    putU32(strh, 1); // scale
    putU32(strh, quint32(fps));
    putU32(strh, 0); // start
    putU32(strh, quint32(frames));
    putU32(strh, largest + 8);
    putU32(strh, 0xffffffff); // quality: default
    putU32(strh, 0);          // sample size: varies
    putU16(strh, 0);
    putU16(strh, 0);
    putU16(strh, quint16(width));
    putU16(strh, quint16(height));

    QByteArray strf;
    // A 40-byte bitmap header with MJPG compression; the image size is width × height × 3, 172800
    // for 320 × 180.
    putU32(strf, 40);
    putU32(strf, quint32(width));
    putU32(strf, quint32(height));
    putU16(strf, 1);  // planes
    putU16(strf, 24); // bits per pixel
    strf += QByteArray("MJPG", 4);
    putU32(strf, quint32(width * height * 3));
    for (int i = 0; i < 4; ++i)
        putU32(strf, 0);

    const QByteArray hdrl =
        list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

    QByteArray movi;
    QByteArray index;
    for (const QByteArray& jpeg : jpegs) {
        // Offsets count from the "movi" type, which takes the first 4 bytes.
        index += QByteArray("00dc", 4);
        putU32(index, 0x10); // key frame
        // Offsets start at 4, just past the "movi" type; each frame then adds its chunk size, so a
        // 1001-byte JPEG moves the next offset by 8 + 1001 + 1 = 1010.
        putU32(index, quint32(4 + movi.size()));
        putU32(index, quint32(jpeg.size()));
        movi += chunk("00dc", jpeg);
    }
    const QByteArray body =
        QByteArray("AVI ", 4) + hdrl + list("movi", movi) + chunk("idx1", index);
    return chunk("RIFF", body);
}

} // namespace fakezorq
