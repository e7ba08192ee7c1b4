#include "views/common/symbol_icon.h"

#include <QCache>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace kivo::SymbolIcon {

namespace {

QString resourcePath(const QString& name) {
    return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
}

QPixmap render(const QString& name, int pixelSize, const QColor& colour, qreal devicePixelRatio) {
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid() || pixelSize <= 0) return {};
    const int side = qMax(1, qRound(pixelSize * devicePixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
        // The drawing's shape, filled with the colour asked for.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), colour);
    }
    QPixmap result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

// The drawings handed out, so that every view asking for a symbol gets the
// one pixmap. Qt keeps what an icon paints in the application's pixmap cache
// under the pixmap's own key: a symbol drawn afresh for each view built would
// leave one entry there per view, long after the view is gone. Never
// destroyed: pixmaps must not outlive the application object.
QCache<QString, QPixmap>& drawings() {
    static auto& cache = *new QCache<QString, QPixmap>(kKeptDrawings);
    return cache;
}

} // namespace

bool exists(const QString& name) {
    return QFile::exists(resourcePath(name));
}

QPixmap pixmap(const QString& name, int pixelSize, const QColor& colour, qreal devicePixelRatio) {
    const QString key = name + u'|' + QString::number(pixelSize) + u'|' +
                        QString::number(colour.rgba(), 16) + u'|' +
                        QString::number(devicePixelRatio);
    QCache<QString, QPixmap>& cache = drawings();
    if (const QPixmap* kept = cache.object(key)) return *kept;
    QPixmap drawn = render(name, pixelSize, colour, devicePixelRatio);
    if (!drawn.isNull()) cache.insert(key, new QPixmap(drawn));
    return drawn;
}

} // namespace kivo::SymbolIcon
