#include "fakezorq/demo_clip.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cmath>

namespace fakezorq {

namespace {

constexpr int kClipFramesPerSecond = 10;

void clipPut32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void clipPut16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// A chunk: its code, its size and its data, padded to an even length.
QByteArray clipChunk(const char* code, const QByteArray& data) {
    QByteArray out(code, 4);
    clipPut32(out, quint32(data.size()));
    out += data;
    if (data.size() % 2) out.append('\0');
    return out;
}

QByteArray clipList(const char* type, const QByteArray& data) {
    return clipChunk("LIST", QByteArray(type, 4) + data);
}

QByteArray clipFrame(int index, int count, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    const double turn = double(index) / count;
    image.fill(QColor::fromHsvF(float(turn), 0.45f, 0.85f));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double angle = turn * 2 * M_PI;
    const QPointF centre(width / 2.0 + std::cos(angle) * width / 4.0,
                         height / 2.0 + std::sin(angle) * height / 4.0);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(centre, height / 10.0, height / 10.0);
    // A bar that fills as the clip plays (the server has no fonts).
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawRect(QRectF(0, height - 8, width * (index + 1.0) / count, 8));
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return jpeg;
}

} // namespace

QByteArray demoClip(int seconds, int width, int height) {
    const int count = seconds * kClipFramesPerSecond;
    QByteArray movi;
    QByteArray index;
    quint32 largest = 0;
    for (int i = 0; i < count; ++i) {
        const QByteArray jpeg = clipFrame(i, count, width, height);
        // Offsets count from the "movi" code.
        index += QByteArray("00dc", 4);
        clipPut32(index, 0x10); // a key frame
        clipPut32(index, quint32(4 + movi.size()));
        clipPut32(index, quint32(jpeg.size()));
        movi += clipChunk("00dc", jpeg);
        largest = std::max(largest, quint32(jpeg.size()));
    }

    QByteArray avih;
    clipPut32(avih, 1000000 / kClipFramesPerSecond);
    clipPut32(avih, largest * kClipFramesPerSecond);
    clipPut32(avih, 0);
    clipPut32(avih, 0x10); // has an index
    clipPut32(avih, quint32(count));
    clipPut32(avih, 0);
    clipPut32(avih, 1); // streams
    clipPut32(avih, largest);
    clipPut32(avih, quint32(width));
    clipPut32(avih, quint32(height));
    for (int i = 0; i < 4; ++i)
        clipPut32(avih, 0);

    QByteArray strh("vidsMJPG", 8);
    clipPut32(strh, 0); // flags
    clipPut16(strh, 0); // priority
    clipPut16(strh, 0); // language
    clipPut32(strh, 0); // initial frames
    clipPut32(strh, 1); // scale
    clipPut32(strh, kClipFramesPerSecond);
    clipPut32(strh, 0); // start
    clipPut32(strh, quint32(count));
    clipPut32(strh, largest);
    clipPut32(strh, 0xFFFFFFFF); // quality
    clipPut32(strh, 0);          // sample size
    clipPut16(strh, 0);
    clipPut16(strh, 0);
    clipPut16(strh, quint16(width));
    clipPut16(strh, quint16(height));

    QByteArray strf;
    clipPut32(strf, 40);
    clipPut32(strf, quint32(width));
    clipPut32(strf, quint32(height));
    clipPut16(strf, 1);
    clipPut16(strf, 24);
    strf += QByteArray("MJPG", 4);
    clipPut32(strf, quint32(width * height * 3));
    for (int i = 0; i < 4; ++i)
        clipPut32(strf, 0);

    const QByteArray header =
        clipList("hdrl", clipChunk("avih", avih) +
                             clipList("strl", clipChunk("strh", strh) + clipChunk("strf", strf)));
    const QByteArray body =
        QByteArray("AVI ", 4) + header + clipList("movi", movi) + clipChunk("idx1", index);
    QByteArray out("RIFF", 4);
    clipPut32(out, quint32(body.size()));
    return out + body;
}

} // namespace fakezorq
