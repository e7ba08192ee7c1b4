#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

namespace kivo {

// A remote avatar: a square of `size` with rounded corners showing the
// image once the avatar cache has it, and until then the first character of
// the placeholder text on the accent colour, or a person symbol on grey.
class AvatarView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kGlyphScale = 0.42; // glyph size relative to the side

    explicit AvatarView(QWidget* parent = nullptr);
    AvatarView(const QUrl& url, int size, qreal corner, const QString& placeholderText,
               QWidget* parent = nullptr);

    QUrl url() const { return m_url; }
    // A new URL starts loading; until it arrives the previous image stays.
    void setUrl(const QUrl& url);
    int avatarSize() const { return m_size; }
    void setAvatarSize(int size);
    qreal corner() const { return m_corner; }
    void setCorner(qreal corner);
    QString placeholderText() const { return m_placeholderText; }
    void setPlaceholderText(const QString& text);

    // The image on show; null while the placeholder shows.
    QImage image() const { return m_image; }

    // The character the placeholder shows for a text: its first grapheme
    // once trimmed, as written; empty when the person symbol shows instead.
    static QString placeholderLetter(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startLoading();
    QCoro::Task<> load(QUrl url, int side, quint64 generation);
    // The side of the square in device pixels: what the image is decoded at.
    int drawnSide() const;
    void setImage(const QImage& image);
    void paintImage(QPainter& painter, const QRectF& square);
    void paintPlaceholder(QPainter& painter, const QRectF& square);

    QUrl m_url;
    int m_size = 40;
    qreal m_corner = 6;
    QString m_placeholderText;
    QImage m_image;
    QPixmap m_scaled; // m_image filled into the square, at the device ratio
    quint64 m_generation = 0;
};

// A head over shoulders, `glyph` tall and centred on `centre`: what an
// avatar shows while it has no picture.
QPainterPath avatarPersonPath(const QPointF& centre, qreal glyph);
// The grey square with the person that an avatar without a picture shows,
// the person kGlyphScale of the square's side tall.
void paintPersonPlaceholder(QPainter& painter, const QRectF& square);

} // namespace kivo
