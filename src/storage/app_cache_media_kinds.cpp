// Telling media kinds from file names and leading bytes.
#include "storage/app_cache.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace kivo::AppCache {

using Kind = MediaFileItem::Kind;

// --- Media kinds -------------------------------------------------------------

namespace {

// Data shorter than the pattern never matches. Each byte is cast first because char may be signed:
// 0xFF as a signed char is -1 and would not equal 0xFF.
bool startsWithBytes(const QByteArray& data, std::initializer_list<unsigned char> bytes) {
    if (data.size() < static_cast<qsizetype>(bytes.size())) return false;
    qsizetype i = 0;
    for (const unsigned char b : bytes) {
        if (static_cast<unsigned char>(data.at(i++)) != b) return false;
    }
    return true;
}

// Exactly four bytes are compared; the literal's fifth byte is its terminator and is not read.
bool bytesAt(const QByteArray& data, qsizetype offset, const char (&text)[5]) {
    return data.size() >= offset + 4 && data.mid(offset, 4) == QByteArrayView(text, 4);
}

// The brand sits at bytes 8 to 11, just after "ftyp". Any byte above 0x7F gives an empty brand,
// which matches no image or audio brand, so such a file counts as video.
QString ftypBrand(const QByteArray& head) {
    if (head.size() < 12) return {};
    const QByteArray brand = head.mid(8, 4);
    for (const char c : brand) {
        if (static_cast<unsigned char>(c) > 0x7F) return {};
    }
    return QString::fromLatin1(brand).toLower();
}

} // namespace

// The tests run in order and the first match wins. Only the first 12 bytes are looked at; at least
// 4 are required, which also keeps head.at(1) below in range.
std::optional<Kind> mediaKindFromMagic(const QByteArray& data) {
    if (data.size() < 4) return std::nullopt;
    const QByteArray head = data.left(12);
    if (startsWithBytes(head, {0xFF, 0xD8, 0xFF})) return Kind::image;
    if (startsWithBytes(head, {0x89, 0x50, 0x4E, 0x47})) return Kind::image;
    if (bytesAt(head, 0, "GIF8")) return Kind::image;
    if (bytesAt(head, 0, "RIFF") && bytesAt(head, 8, "WEBP")) return Kind::image;
    // Example: brand "M4A " lowers to "m4a ", contains "m4a" and gives audio; "isom" matches
    // nothing listed and gives video.
    if (bytesAt(head, 4, "ftyp")) {
        const QString brand = ftypBrand(head);
        for (const char* image : {"heic", "mif1", "msf1"}) {
            if (brand.contains(QLatin1StringView(image))) return Kind::image;
        }
        for (const char* audio : {"m4a", "mp4a"}) {
            if (brand.contains(QLatin1StringView(audio))) return Kind::audio;
        }
        return Kind::video;
    }
    if (head.startsWith("ID3")) return Kind::audio;
    // JPEG's FF D8 FF was matched above, and 0xD8 is below 0xE0 anyway, so only a second byte from
    // 0xE0 up counts as audio here.
    if (static_cast<unsigned char>(head.at(0)) == 0xFF &&
        static_cast<unsigned char>(head.at(1)) >= 0xE0)
        return Kind::audio;
    if (bytesAt(head, 0, "caff")) return Kind::audio;
    if (bytesAt(head, 0, "RIFF") && bytesAt(head, 8, "WAVE")) return Kind::audio;
    return std::nullopt;
}

// A file that cannot be opened, or has fewer than 4 bytes, gives no kind.
std::optional<Kind> mediaKindFromMagicFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return mediaKindFromMagic(file.read(16));
}

// The image subtype is tested again on the same head. Any image that is not PNG, GIF or WebP gets
// "jpg", HEIC included.
std::optional<QString> magicExtension(const QByteArray& head) {
    const auto kind = mediaKindFromMagic(head);
    if (!kind) return std::nullopt;
    switch (*kind) {
    case Kind::image:
        if (startsWithBytes(head, {0x89, 0x50, 0x4E, 0x47})) return QStringLiteral("png");
        if (bytesAt(head, 0, "GIF8")) return QStringLiteral("gif");
        if (bytesAt(head, 8, "WEBP")) return QStringLiteral("webp");
        return QStringLiteral("jpg");
    case Kind::video:
        return QStringLiteral("mp4");
    case Kind::audio:
        return QStringLiteral("m4a");
    // mediaKindFromMagic never returns Kind::file, so this case only keeps the switch complete.
    case Kind::file:
        break;
    }
    return std::nullopt;
}

// The extension is looked up case-insensitively first: "clip.MOV" is video without opening the
// file. An unknown or missing extension falls back to the file's leading bytes, and to Kind::file
// when these say nothing.
Kind mediaKind(const QString& path) {
    static const QSet<QString> images{"png", "jpg", "jpeg", "gif", "webp", "heic", "bmp"};
    static const QSet<QString> videos{"mp4", "mov", "m4v", "avi"};
    static const QSet<QString> audios{"mp3", "m4a", "aac", "wav", "amr", "caf"};
    const QString ext = QFileInfo(path).suffix().toLower();
    if (images.contains(ext)) return Kind::image;
    if (videos.contains(ext)) return Kind::video;
    if (audios.contains(ext)) return Kind::audio;
    return mediaKindFromMagicFile(path).value_or(Kind::file);
}

} // namespace kivo::AppCache
