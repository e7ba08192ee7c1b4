/*
 * Builds pending media entries and decodes picture previews for them. preparePickedMedia runs the
 * whole batch on the Qt thread pool, so opening and decoding files stays off the caller's thread.
 * picked keeps a preview only for pictures, and sticker sets only remotePath.
 */
#include "views/moments/pending_moment_media.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtConcurrent>

namespace kivo {

PendingMomentMedia PendingMomentMedia::picked(const QString& path, bool isVideo, QImage preview) {
    PendingMomentMedia media;
    media.fileURL = path;
    media.isVideo = isVideo;
    if (!isVideo) media.preview = std::move(preview);
    return media;
}

PendingMomentMedia PendingMomentMedia::sticker(const QString& remotePath) {
    PendingMomentMedia media;
    media.remotePath = remotePath;
    return media;
}

// Example: a 4000×3000 picture and a 144×144 box scale by expanding to 192×144, are decoded at
// that size, and are cropped from x=(192−144)/2=24 to 144×144. The pixel product is computed in
// qint64 so it cannot overflow int.
QImage pendingPreview(const QString& path, QSize box) {
    QImageReader reader(path);
    const QSize natural = reader.size();
    if (!natural.isValid() || qint64(natural.width()) * natural.height() > kPendingPreviewMaxPixels)
        return {};
    // Decoded straight at the size it is shown, cropped to fill the box.
    const QSize scaled = natural.scaled(box, Qt::KeepAspectRatioByExpanding);
    reader.setScaledSize(scaled);
    const QImage image = reader.read();
    if (image.isNull()) return {};
    const QRect crop((scaled.width() - box.width()) / 2, (scaled.height() - box.height()) / 2,
                     box.width(), box.height());
    return image.copy(crop);
}

QFuture<QList<PendingMomentMedia>> preparePickedMedia(const QStringList& paths, QSize box,
                                                      bool videos) {
    return QtConcurrent::run([paths, box, videos] {
        QList<PendingMomentMedia> out;
        for (const QString& path : paths) {
            // A file that cannot be opened now is left out, as one whose
            // access was refused.
            const QFileInfo info(path);
            QFile file(path);
            // The file is opened and closed again only to test that it can be read now; the upload
            // reads it later.
            if (!info.isFile() || !file.open(QIODevice::ReadOnly)) continue;
            file.close();
            out.append(PendingMomentMedia::picked(path, videos,
                                                  videos ? QImage() : pendingPreview(path, box)));
        }
        return out;
    });
}

} // namespace kivo
