#pragma once

// Up to four 40-point squares of remote pictures, each scaled to fill its
// square; faint grey while a picture loads or when it cannot be had.

#include <QImage>
#include <QList>
#include <QUrl>
#include <QWidget>

namespace kivo {

class ThumbnailStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxThumbs = 4;

    explicit ThumbnailStrip(QWidget* parent = nullptr);

    // Shows the first four URLs.
    void setUrls(const QList<QUrl>& urls);
    const QList<QUrl>& urls() const { return m_urls; }
    int loadedCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QUrl> m_urls;
    QList<QImage> m_images;
    quint64 m_generation = 0;
};

} // namespace kivo
