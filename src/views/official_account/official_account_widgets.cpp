/*
 * Supplies the parts the official-account screens share: styled buttons, a sheet header, a
 * divider, word-wrapped text for painted rows, and remote pictures. Painting a picture asks the
 * shared RemotePictureLoader for an image sized in device pixels, under a caller key that
 * pictureKey hands out. PictureBox holds one such key, listens for picturesArrived, and asks the
 * loader again when its key is among those that arrived. wrapLines, drawLines and linesHeight work
 * as a set: the same list and font give the lines, their painting and their total height.
 */
#include "views/official_account/official_account_widgets.h"

#include "views/common/busy_spinner.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/official_account/official_account_style.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextLayout>

#include <atomic>

namespace kivo::OfficialAccountWidgets {

// Flat and borderless, with the colour set through the style sheet. HexArgb keeps the colour's
// alpha, and a disabled button turns the tertiary text colour. setAutoDefault(false) keeps Enter
// in a dialog from clicking it.
QPushButton* textButton(const QString& text, int pixels, QFont::Weight weight, const QColor& colour,
                        QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    button->setFont(pixelFont(button->font(), pixels, weight));
    button->setAccessibleName(text);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 2px 4px; color: %1; }"
                       "QPushButton:disabled { color: %2; }")
            .arg(colour.name(QColor::HexArgb), Theme::textTertiary().name()));
    return button;
}

QPushButton* symbolButton(const QString& symbol, int symbolSize, const QColor& colour,
                          const QString& tooltip, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    // The pixmap is rendered for the parent's device pixel ratio, so parent must not be null.
    button->setIcon(
        QIcon(SymbolIcon::pixmap(symbol, symbolSize, colour, parent->devicePixelRatioF())));
    button->setIconSize(QSize(symbolSize, symbolSize));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 4px; }"));
    return button;
}

QPushButton* prominentButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    button->setAccessibleName(text);
    button->setFont(pixelFont(button->font(), OfficialAccountStyle::Text::kBody, QFont::DemiBold));
    // The disabled background is written with HexArgb so that blackAt(0.08) stays 8% opaque. The
    // primary colour uses its plain #rrggbb name.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: "
                       "6px; padding: 5px 14px; }"
                       "QPushButton:disabled { background: %2; color: %3; }")
            .arg(Theme::primary().name(), OfficialAccountStyle::blackAt(0.08).name(QColor::HexArgb),
                 Theme::textSecondary().name()));
    return button;
}

SheetHeader sheetHeader(const QString& title, QWidget* parent) {
    SheetHeader header;
    header.row = new QWidget(parent);
    auto* layout = new QHBoxLayout(header.row);
    layout->setContentsMargins(
        OfficialAccountStyle::Text::kMargin, OfficialAccountStyle::Text::kMarginV,
        OfficialAccountStyle::Text::kMargin, OfficialAccountStyle::Text::kMarginV);
    // The title takes the row's stretch, and the close button keeps its own size at the right.
    header.title = makePlainLabel(title, OfficialAccountStyle::Text::kHeadline, FontSizeUnit::pixel,
                                  QFont::DemiBold, Theme::text(), header.row);
    // A long title gives way instead of widening the sheet.
    header.title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Under the Ignored policy the title could shrink to nothing; this keeps 40 pixels of it.
    header.title->setMinimumWidth(40);
    header.close = textButton(QStringLiteral("关闭"), OfficialAccountStyle::Text::kBody,
                              QFont::Normal, Theme::primary(), header.row);
    layout->addWidget(header.title, 1);
    layout->addWidget(header.close);
    return header;
}

QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain QWidget paints a style-sheet background only when WA_StyledBackground is set.
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(
        QStringLiteral("background: %1;").arg(Theme::separator().name(QColor::HexArgb)));
    return line;
}

QStringList wrapLines(const QString& text, const QFont& font, int width, int maxLines) {
    QStringList out;
    if (text.isEmpty() || width <= 0) return out;
    QString prepared = text;
    // QTextLayout lays out a single paragraph, so newlines become line separators, which force
    // breaks inside it.
    prepared.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const QFontMetrics metrics(font);
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // A line's textLength is known only after its width is set, so this must come before the
        // slice.
        line.setLineWidth(width);
        QString piece = prepared.mid(line.textStart(), line.textLength());
        // Trailing spaces and a forced separator are trimmed so that painted lines carry no
        // trailing blank.
        while (!piece.isEmpty() && (piece.back() == QChar::LineSeparator || piece.back().isSpace()))
            piece.chop(1);
        if (maxLines > 0 && out.size() == maxLines - 1 &&
            line.textStart() + line.textLength() < prepared.size()) {
            // The last line allowed: the rest of the text, elided.
            QString rest = prepared.mid(line.textStart());
            // Forced breaks become spaces so that the remainder elides as one line.
            rest.replace(QChar::LineSeparator, u' ');
            out.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        out.append(piece);
    }
    layout.endLayout();
    return out;
}

// Paints each line in its own single-line box, one lineSpacing below the previous one and centred
// vertically in a box of the font's height. alignment supplies only the horizontal part.
void drawLines(QPainter& painter, const QStringList& lines, const QFont& font, int x, int top,
               int width, Qt::Alignment alignment) {
    const QFontMetrics metrics(font);
    painter.setFont(font);
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(QRect(x, top + int(i) * metrics.lineSpacing(), width, metrics.height()),
                         int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, lines.at(i));
}

// Matches the layout of drawLines: every line but the last takes a full lineSpacing, and the last
// takes only the font height. With a lineSpacing of 17 and a height of 16, three lines give 2 × 17
// + 16 = 50.
int linesHeight(const QStringList& lines, const QFont& font) {
    if (lines.isEmpty()) return 0;
    const QFontMetrics metrics(font);
    return int(lines.size() - 1) * metrics.lineSpacing() + metrics.height();
}

// Hands out a new key on each call, counting down from -2^40 (-1099511627776, then -1099511627777,
// and so on). The atomic keeps keys unique across threads.
qint64 pictureKey() {
    // Negative, far below the message list's keys.
    static std::atomic<qint64> next{-(qint64(1) << 40)};
    return next.fetch_sub(1);
}

// Paints the picture at url into box with rounded corners, or paints the fill colour while the
// picture is missing, loading or failed. With no url at all, the state stays failed and only the
// fill is drawn. save and restore hand the painter back with its clip and hints unchanged.
PictureState paintPicture(QPainter& painter, const QRectF& box, const std::optional<QUrl>& url,
                          PictureFit fit, qreal radius, const QColor& fill, qint64 key,
                          qreal devicePixelRatio) {
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(clip);
    PictureState state = PictureState::failed;
    QImage image;
    if (url) {
        // The loader is asked for device pixels: an 88 × 66 box at ratio 2 asks for 176 × 132.
        const QSize pixels = (box.size() * devicePixelRatio).toSize();
        const RemotePicture picture = RemotePictureLoader::shared().picture(*url, pixels, fit, key);
        state = picture.state;
        image = picture.image;
    }
    if (state == PictureState::loaded && !image.isNull()) {
        QRectF target = box;
        // For contain, the image's logical size is fitted inside the box and centred, which can
        // leave empty bands. For cover, the image is drawn over the whole box.
        if (fit == PictureFit::contain) {
            QSizeF drawn = QSizeF(image.size()) / devicePixelRatio;
            drawn.scale(box.size(), Qt::KeepAspectRatio);
            target = QRectF(QPointF(), drawn);
            target.moveCenter(box.center());
        }
        painter.drawImage(target, image);
    } else {
        painter.fillRect(box, fill);
    }
    painter.restore();
    return state;
}

// A fit-width box answers heightForWidth from its loaded picture, while a cover box keeps its
// fixed height. The unique key lets the box ignore pictures that arrived for others.
PictureBox::PictureBox(const QUrl& url, Mode mode, int height, qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_url(url)
    , m_mode(mode)
    , m_height(height)
    , m_radius(radius)
    , m_key(pictureKey()) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(mode == Mode::fitWidth);
    setSizePolicy(policy);
    if (mode == Mode::cover) setFixedHeight(height);
    m_spinner = new BusySpinner(kSpinner, Theme::textSecondary(), this);
    connect(&RemotePictureLoader::shared(), &RemotePictureLoader::picturesArrived, this,
            [this](const QSet<qint64>& keys) {
                if (keys.contains(m_key)) refresh();
            });
    refresh();
}

// With a step of 100, every width from 201 to 300 decodes at 300. std::max makes a box that has
// not been laid out yet (width 0) ask for one step.
void PictureBox::refresh() {
    // Decoded for a width rounded up, so that resizing the sheet does not
    // decode the picture again at every step.
    const int width = (std::max(1, this->width()) + kWidthStep - 1) / kWidthStep * kWidthStep;
    const qreal ratio = devicePixelRatioF();
    const QSize box(width, m_height);
    const RemotePicture picture = RemotePictureLoader::shared().picture(
        m_url, (QSizeF(box) * ratio).toSize(),
        m_mode == Mode::cover ? PictureFit::cover : PictureFit::contain, m_key);
    // Only a change of state or of image size can change heightForWidth, so only then is the
    // layout asked again and stateChanged emitted. The repaint below happens in every case.
    const bool changed = picture.state != m_state || picture.image.size() != m_image.size();
    m_state = picture.state;
    m_image = picture.image;
    m_spinner->setVisible(m_state == PictureState::loading);
    if (changed) {
        updateGeometry();
        Q_EMIT stateChanged(m_state);
    }
    update();
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The spinner is a child, so it is recentred by hand. Only a change of width calls refresh,
    // since the requested size depends on width alone.
    m_spinner->move((width() - kSpinner) / 2, (height() - kSpinner) / 2);
    if (event->oldSize().width() != width()) refresh();
}

QSize PictureBox::sizeHint() const {
    // 240 is a nominal width for the preferred size; a layout that honours heightForWidth asks
    // again at the real width.
    return QSize(240, heightForWidth(240));
}

// A cover box always returns its fixed height. Otherwise the result is kImageLoadingH while
// loading, 0 once failed, and, once loaded, the logical image size scaled to fit width × m_height,
// rounded up. An 800 × 600 image at ratio 2 is 400 × 300 logical, which fits 300 × 420 as 300 ×
// 225, giving 225. Smaller images are scaled up the same way.
int PictureBox::heightForWidth(int width) const {
    if (m_mode == Mode::cover) return m_height;
    if (m_state != PictureState::loaded || m_image.isNull())
        return m_state == PictureState::loading ? OfficialAccountStyle::Body::kImageLoadingH : 0;
    QSizeF drawn = QSizeF(m_image.size()) / devicePixelRatioF();
    drawn.scale(QSizeF(width, m_height), Qt::KeepAspectRatio);
    return int(std::ceil(drawn.height()));
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Nothing is drawn until the picture has loaded; the child spinner covers the loading state.
    if (m_state != PictureState::loaded) return;
    QRectF target = rect();
    if (m_mode == Mode::cover) {
        // The decoded picture covers a box as wide as the rounded-up width;
        // its centre part fills this one.
        QSizeF source = QSizeF(m_image.size());
        // The widget's size in device pixels is shrunk to fit within the decoded image, centred in
        // it, and that part is drawn. A 640 × 200 image in a 600 × 200 widget at ratio 1 draws
        // source x 20 to 620.
        QSizeF wanted = QSizeF(size()) * devicePixelRatioF();
        wanted.scale(source, Qt::KeepAspectRatio);
        QRectF part(QPointF(), wanted);
        part.moveCenter(QRectF(QPointF(), source).center());
        QPainterPath clip;
        clip.addRoundedRect(target, m_radius, m_radius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipPath(clip);
        painter.drawImage(target, m_image, part);
        return;
    }
    {
        // Fit-width pictures are drawn from the top-left corner, and the rounded clip follows the
        // drawn rectangle rather than the widget.
        QSizeF drawn = QSizeF(m_image.size()) / devicePixelRatioF();
        drawn.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
        target = QRectF(QPointF(0, 0), drawn);
    }
    QPainterPath clip;
    clip.addRoundedRect(target, m_radius, m_radius);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(clip);
    painter.drawImage(target, m_image);
}

} // namespace kivo::OfficialAccountWidgets
