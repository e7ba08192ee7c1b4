#pragma once

// Small pieces the official-account views share: fonts, header rows,
// dividers, symbol buttons, and remote pictures drawn at their box size.

#include "services/avatars/remote_picture_loader.h"
#include "views/common/plain_label.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <optional>

class QLabel;
class QPainter;
class QPushButton;
class QRectF;

namespace kivo::OfficialAccountWidgets {

// A flat text button ("关闭", "进入会话"); its text is its accessible name.
QPushButton* textButton(const QString& text, int pixels, QFont::Weight weight, const QColor& colour,
                        QWidget* parent);
// A flat button showing a symbol; the tooltip names it.
QPushButton* symbolButton(const QString& symbol, int symbolSize, const QColor& colour,
                          const QString& tooltip, QWidget* parent);
// A filled button in the accent colour ("关注", "确认关注").
QPushButton* prominentButton(const QString& text, QWidget* parent);

// The header row of a sheet: its title in the headline font, flexible space
// and a plain "关闭" button, with the standard margin around it.
struct SheetHeader {
    QWidget* row = nullptr;
    QLabel* title = nullptr;
    QPushButton* close = nullptr;
};
SheetHeader sheetHeader(const QString& title, QWidget* parent);

// A one-pixel rule in the separator colour.
QWidget* divider(QWidget* parent);

// The text broken into lines `width` wide (at word boundaries, else
// anywhere), at most `maxLines` of them (0: no limit), the last one elided
// when text is left over.
QStringList wrapLines(const QString& text, const QFont& font, int width, int maxLines = 0);
// Draws lines from `top`, one line spacing apart, aligned within `width`.
void drawLines(QPainter& painter, const QStringList& lines, const QFont& font, int x, int top,
               int width, Qt::Alignment alignment = Qt::AlignLeft);
int linesHeight(const QStringList& lines, const QFont& font);

// A unique key for a widget or row that asks the shared picture loader for
// pictures, apart from the keys of the message list.
qint64 pictureKey();

// Paints the picture at url into `box` (cover or contain), clipped to a
// rounded rectangle of `radius`; the fill shows while it loads and when it
// fails. Answers the picture's state.
PictureState paintPicture(QPainter& painter, const QRectF& box, const std::optional<QUrl>& url,
                          PictureFit fit, qreal radius, const QColor& fill, qint64 key,
                          qreal devicePixelRatio);

// A remote picture in a widget: the cover box of an article, or one of its
// pictures fitted to the width (at most maxHeight high).
class PictureBox : public QWidget {
    Q_OBJECT
public:
    enum class Mode { cover, fitWidth };

    PictureBox(const QUrl& url, Mode mode, int height, qreal radius, QWidget* parent = nullptr);

    QUrl url() const { return m_url; }
    PictureState state() const { return m_state; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return m_mode == Mode::fitWidth; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void stateChanged(kivo::PictureState state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kWidthStep = 80;
    static constexpr int kSpinner = 18;

    void refresh();

    QUrl m_url;
    Mode m_mode;
    int m_height;
    qreal m_radius;
    qint64 m_key;
    PictureState m_state = PictureState::loading;
    QImage m_image;
    QWidget* m_spinner = nullptr;
};

} // namespace kivo::OfficialAccountWidgets
