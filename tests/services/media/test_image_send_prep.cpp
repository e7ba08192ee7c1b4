/*
 * Tests ImageSendPrep by feeding it image bytes built in memory and decoding what comes back. The
 * helpers encode solid-colour or noisy QImages, and blackGreyPng writes a PNG by hand with zlib so
 * that its declared size can be huge while its bytes stay few. The slots expect several things of
 * prepare. It returns the input untouched when asked to keep the origin or when the bytes do not
 * decode. Otherwise it re-encodes as JPEG at quality 78, caps the longest side at 1920, drops
 * alpha, renames to .jpg, and refuses images whose decoded pixels would pass a limit. prepareAsync
 * is expected to give the same result through a coroutine.
 */
#include "services/media/image_send_prep.h"
#include "support/task_runner.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTest>
#include <QThread>

#include <zlib.h>

using namespace kivo;

namespace {

// Saves through a QBuffer into a byte array. Quality -1 leaves the choice to Qt's encoder, and if
// saving fails the array stays empty.
QByteArray encode(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A single flat colour, so even a 4000x3000 PNG encodes to little.
QByteArray imageBytes(QSize size, const char* format = "PNG") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 30));
    return encode(image, format);
}

QImage decoded(const QByteArray& bytes) {
    return QImage::fromData(bytes);
}

// QImageReader names the format from the header bytes, in lower case, which is why callers compare
// with "jpeg".
QByteArray formatOf(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).format();
}

// Writes one PNG chunk: the data length as 4 big-endian bytes, the 4-byte type, the data, then a
// zlib CRC-32 taken over type plus data but not the length.
void appendChunk(QByteArray& png, const char* type, const QByteArray& data) {
    // Most significant byte first: 20000 is 0x00004E20, written as 00 00 4E 20.
    const auto be32 = [&png](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.append(char((v >> shift) & 0xff));
    };
    be32(quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    png.append(typed);
    be32(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
}

// A complete, valid 8-bit grey PNG of the given size, all black: the pixels
// compress to almost nothing, so the file stays small however big the
// image is. Built row by row so the test never holds the pixels.
QByteArray blackGreyPng(quint32 width, quint32 height) {
    // The fixed 8-byte PNG signature; the length is passed so exactly those bytes are taken.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    for (quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((v >> shift) & 0xff));
    // After width and height come bit depth 8, colour type 0 (greyscale), then compression, filter
    // and interlace all 0, making the 13-byte IHDR body.
    header.append(char(8)).append(char(0)).append(char(0)).append(char(0)).append(char(0));
    appendChunk(png, "IHDR", header);

    // Zero-initialising leaves zalloc, zfree and opaque null, so zlib uses its own allocators;
    // level 9 compresses hardest.
    z_stream stream{};
    deflateInit(&stream, 9);
    // One scanline is reused for every row. At width 20000 it is 20001 bytes.
    const QByteArray row(int(width) + 1, '\0'); // filter byte 0, then black pixels
    QByteArray compressed;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    // Runs height + 1 times. The extra pass feeds no input and asks for Z_FINISH, which flushes
    // what is pending and ends the stream.
    for (quint32 y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        stream.avail_in = last ? 0 : uInt(row.size());
        // Output is drained in 64 KiB pieces. A piece that comes back completely full means
        // deflate may hold more, so the loop calls again.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
            stream.avail_out = uInt(chunk.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            // Only the bytes written are kept: the piece size minus what is left in avail_out.
            compressed.append(chunk.constData(), chunk.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    // The whole stream goes into one IDAT chunk, and an empty IEND chunk closes the file.
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace

class TestImageSendPrep : public QObject {
    Q_OBJECT
private slots:
    // With keepOrigin true, even non-image text comes back with its name, and so does a 3000-wide
    // PNG that would otherwise be scaled.
    void keepOriginReturnsInputUnchanged() {
        const QByteArray text = "not an image at all";
        const auto prepared = ImageSendPrep::prepare(text, QStringLiteral("notes.png"), true);
        QCOMPARE(prepared.data, text);
        QCOMPARE(prepared.fileName, QStringLiteral("notes.png"));
        const QByteArray png = imageBytes({3000, 20});
        QCOMPARE(ImageSendPrep::prepare(png, QStringLiteral("a.png"), true).data, png);
    }

    // Three inputs that cannot decode. The last keeps the signature and header of a real PNG but
    // is cut off before its pixels.
    void undecodableInputComesBackUnchanged_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text named png") << QByteArray("hello, this is text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated png") << imageBytes({64, 64}).left(40);
    }
    // No re-encoding happened, so the name must keep its .png too.
    void undecodableInputComesBackUnchanged() {
        QFETCH(QByteArray, bytes);
        const auto prepared = ImageSendPrep::prepare(bytes, QStringLiteral("photo.png"), false);
        QCOMPARE(prepared.data, bytes);
        QCOMPARE(prepared.fileName, QStringLiteral("photo.png"));
    }

    // Both sides scale by the same factor so the longest becomes 1920. For 4000x3000 the factor is
    // 0.48, giving 1920x1440. Images within 1920 keep their size but are still re-encoded. 5000x1
    // scales the height to 0.384, yet one row is expected to remain.
    void scalesToTheLongestSide_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("4000x3000") << QSize(4000, 3000) << QByteArray("PNG") << QSize(1920, 1440);
        QTest::newRow("3000x4000") << QSize(3000, 4000) << QByteArray("PNG") << QSize(1440, 1920);
        QTest::newRow("4000x3000 jpeg")
            << QSize(4000, 3000) << QByteArray("JPEG") << QSize(1920, 1440);
        QTest::newRow("1920x10 stays") << QSize(1920, 10) << QByteArray("PNG") << QSize(1920, 10);
        QTest::newRow("5000x1 keeps one row")
            << QSize(5000, 1) << QByteArray("PNG") << QSize(1920, 1);
        QTest::newRow("small is re-encoded")
            << QSize(300, 200) << QByteArray("PNG") << QSize(300, 200);
        QTest::newRow("1921x1921") << QSize(1921, 1921) << QByteArray("PNG") << QSize(1920, 1920);
    }
    // Whatever the source format, even JPEG, the result must be JPEG and the name must end in
    // .jpg.
    void scalesToTheLongestSide() {
        QFETCH(QSize, source);
        QFETCH(QByteArray, format);
        QFETCH(QSize, expected);
        const auto prepared = ImageSendPrep::prepare(imageBytes(source, format.constData()),
                                                     QStringLiteral("shot.png"), false);
        QCOMPARE(formatOf(prepared.data), QByteArray("jpeg"));
        QCOMPARE(decoded(prepared.data).size(), expected);
        QCOMPARE(prepared.fileName, QStringLiteral("shot.jpg"));
    }

    // The whole output must equal Qt's own JPEG at quality 78 byte for byte. At 400x300 no scaling
    // applies, so only the encoder setting can differ.
    void encodesAtQuality78() {
        // A detailed picture: the encoder's quality shows in the size.
        QImage noisy(400, 300, QImage::Format_RGB32);
        quint32 seed = 1;
        for (int y = 0; y < noisy.height(); ++y)
            for (int x = 0; x < noisy.width(); ++x) {
                // A fixed-seed linear congruential step gives the same noise on every run. Setting
                // the top byte makes each pixel opaque.
                seed = seed * 1664525u + 1013904223u;
                noisy.setPixel(x, y, seed | 0xff000000u);
            }
        const auto prepared =
            ImageSendPrep::prepare(encode(noisy, "PNG"), QStringLiteral("n.png"), false);
        QCOMPARE(prepared.data, encode(noisy, "JPEG", 78));
    }

    // JPEG holds no alpha. A fully transparent ARGB image must come back the same size without an
    // alpha channel.
    void transparencyIsDropped() {
        QImage clear(50, 40, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        const auto prepared =
            ImageSendPrep::prepare(encode(clear, "PNG"), QStringLiteral("clear.png"), false);
        const QImage out = decoded(prepared.data);
        QCOMPARE(out.size(), QSize(50, 40));
        QVERIFY(!out.hasAlphaChannel());
    }

    // Only the text after the last dot of the final path part is replaced. A leading dot, as in
    // ".hidden", or a dot in a folder name, as in "dir.d/file", counts as no extension, so ".jpg"
    // is appended. An empty name becomes just ".jpg".
    void renamesWithJpg_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("heic") << "photo.heic"
                              << "photo.jpg";
        QTest::newRow("only the last extension") << "archive.tar.png"
                                                 << "archive.tar.jpg";
        QTest::newRow("no extension") << "picture"
                                      << "picture.jpg";
        QTest::newRow("hidden file") << ".hidden"
                                     << ".hidden.jpg";
        QTest::newRow("dot in folder only") << "dir.d/file"
                                            << "dir.d/file.jpg";
        QTest::newRow("empty") << ""
                               << ".jpg";
    }
    void renamesWithJpg() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(ImageSendPrep::jpegName(name), expected);
    }

    // 12000x9000 at 4 bytes a pixel is 432,000,000 bytes. Scaling by 0.16 gives the expected
    // 1920x1440.
    void hugeImageWithinTheLimitIsScaled() {
        // 12000 x 9000 claims 432 MB of pixels as 32-bit colour; decoding at
        // the drawn size (JPEG) keeps it within bounds.
        QImage big(12000, 9000, QImage::Format_Grayscale8);
        big.fill(128);
        const QByteArray jpeg = encode(big, "JPEG", 50);
        // Frees the 108,000,000-byte grey buffer before prepare runs, so only the encoded JPEG
        // stays in memory.
        big = QImage();
        const auto prepared = ImageSendPrep::prepare(jpeg, QStringLiteral("big.jpeg"), false);
        QCOMPARE(decoded(prepared.data).size(), QSize(1920, 1440));
    }

    void decompressionBombComesBackUnchanged() {
        // 20000 x 20000 grey needs 400 MB to decode, beyond the limit.
        const QByteArray bomb = blackGreyPng(20000, 20000);
        // The file itself stays under 4 MiB, so refusing it must follow from the declared pixel
        // size rather than the byte count.
        QVERIFY(bomb.size() < 4 * 1024 * 1024);
        const auto prepared = ImageSendPrep::prepare(bomb, QStringLiteral("bomb.png"), false);
        QCOMPARE(prepared.data, bomb);
        QCOMPARE(prepared.fileName, QStringLiteral("bomb.png"));
    }

    // 3000x1000 grey is 3,000,000 bytes of pixels, which is within the limit. A factor of 0.64
    // gives 1920x640.
    void decodableGreyPngWithinTheLimit() {
        const auto prepared =
            ImageSendPrep::prepare(blackGreyPng(3000, 1000), QStringLiteral("grey.png"), false);
        QCOMPARE(decoded(prepared.data).size(), QSize(1920, 640));
    }

    // runTask drives the coroutine to its end and returns an outcome whose value is set on
    // success. 2400x1200 scales by 0.8 to 1920x960.
    void asyncGivesTheSameResult() {
        const auto outcome = test::runTask(ImageSendPrep::prepareAsync(
            imageBytes({2400, 1200}), QStringLiteral("wide.png"), false));
        QVERIFY(outcome.value);
        QCOMPARE(decoded(outcome.value->data).size(), QSize(1920, 960));
        QCOMPARE(outcome.value->fileName, QStringLiteral("wide.jpg"));

        // The keepOrigin path in the async form also hands back the bytes unchanged.
        const auto kept = test::runTask(
            ImageSendPrep::prepareAsync(QByteArray("x"), QStringLiteral("x.txt"), true));
        QVERIFY(kept.value);
        QCOMPARE(kept.value->data, QByteArray("x"));
    }
};

// A QCoreApplication is enough here; QImage encoding and decoding need no GUI.
QTEST_GUILESS_MAIN(TestImageSendPrep)
#include "test_image_send_prep.moc"
