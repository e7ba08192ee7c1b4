#pragma once

// A picture or video picked for a moment or a comment before it is sent:
// a local file (uploaded when sent, with a preview for a picture that could
// be decoded), or a server path that needs no upload (a sticker).

#include <QFuture>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace kivo {

struct PendingMomentMedia {
    QUuid id = QUuid::createUuid();    // new for every pick
    std::optional<QString> fileURL;    // the local file
    std::optional<QString> remotePath; // a server path used as it is
    bool isVideo = false;
    QImage preview; // null: the grey tile shows

    static PendingMomentMedia picked(const QString& path, bool isVideo, QImage preview = {});
    static PendingMomentMedia sticker(const QString& remotePath);
};

// No preview is decoded from a picture of more pixels than this.
inline constexpr qint64 kPendingPreviewMaxPixels = 64'000'000;

// The preview of a picked picture at `box` (cropped to fill it): null when
// the file is no picture that can be decoded, or too large. Reads the disk.
QImage pendingPreview(const QString& path, QSize box);

// The files that can be opened, each as a picked entry with its preview
// decoded at `box` (none for videos), in the order given; files that cannot
// be opened are left out. Runs on the thread pool.
QFuture<QList<PendingMomentMedia>> preparePickedMedia(const QStringList& paths, QSize box,
                                                      bool videos = false);

} // namespace kivo
