/*
 * Paints one cell of the mini program grid from a model index plus a shared context: the icon box
 * at the top centre, a spinner over it if needed, then up to kNameLines lines of name below. The
 * view sets the context before painting. When openingId is not empty, every other cell is dimmed
 * and the matching cell shows the spinner at spinnerAngle. Name lines are worked out once per
 * distinct name and kept in a mutable cache, so the const paint can fill it. Icons come from the
 * context's picture loader, and the placeholder symbol is drawn when no picture is ready.
 */
#include "views/mini_programs/delegates/mini_program_cell_delegate.h"

#include "services/avatars/remote_picture_loader.h"
#include "services/store/lists/mini_program_list_model.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/mini_programs/mini_programs_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace kivo {

using namespace MiniProgramsStyle;

namespace {
// Names are few and short; the cache is dropped whole past this size.
constexpr int kMaxCachedNames = 20'000;
constexpr qreal kDisabledOpacity = 0.55;
} // namespace

MiniProgramCellDelegate::MiniProgramCellDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {
    // Only the pixel size is set, so the family and weight stay those of a default QFont.
    m_nameFont.setPixelSize(Grid::kNameSize);
}

int MiniProgramCellDelegate::cellHeight() const {
    const QFontMetricsF metrics(m_nameFont);
    // The float line spacing is rounded up, so the given number of name lines always fits in the
    // integer height.
    return Grid::kIconSize + Grid::kCellSpacing + qCeil(metrics.lineSpacing() * Grid::kNameLines);
}

QSize MiniProgramCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Every cell reports the same hint, which matches the view's uniform item sizes.
    return {Grid::kMinColumnWidth, cellHeight()};
}

QStringList MiniProgramCellDelegate::nameLines(const QString& name) const {
    if (const auto it = m_lines.constFind(name); it != m_lines.constEnd()) return *it;
    // When the cache has grown past the limit it is emptied all at once rather than trimmed, then
    // refilled as names are painted again.
    if (m_lines.size() > kMaxCachedNames) m_lines.clear();
    QStringList lines;
    QTextLayout layout(name, m_nameFont);
    QTextOption option(Qt::AlignHCenter);
    // Lines break at word boundaries, or anywhere when one word is wider than the line, so names
    // without spaces still wrap.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int i = 0; i < Grid::kNameLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(Grid::kNameWidth);
        // The last allowed line takes all the remaining text and elides it to the width. With two
        // lines, for example, a long name keeps its first wrapped line and ends the second with an
        // ellipsis.
        if (i == Grid::kNameLines - 1) {
            const QString rest = name.mid(line.textStart());
            lines.append(
                QFontMetricsF(m_nameFont).elidedText(rest, Qt::ElideRight, Grid::kNameWidth));
            break;
        }
        // Earlier lines are trimmed so a space left at the wrap point does not shift the centred
        // text.
        lines.append(name.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    m_lines.insert(name, lines);
    return lines;
}

void MiniProgramCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const QString appId = index.data(MiniProgramListModel::AppIdRole).toString();
    // opening requires a non-empty id, so an empty openingId never matches a row whose app id is
    // also empty.
    const bool opening = !m_context.openingId.isEmpty() && m_context.openingId == appId;
    const bool disabled = !m_context.openingId.isEmpty();
    const QRectF cell = option.rect;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The cell being opened stays at full opacity while every other cell is dimmed.
    if (disabled && !opening) painter->setOpacity(kDisabledOpacity);
    if (option.state & QStyle::State_HasFocus) {
        QColor ring = Theme::primary();
        ring.setAlphaF(float(Grid::kFocusOpacity));
        painter->setPen(QPen(ring, 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(cell.adjusted(1, 1, -1, -1), 8, 8);
    }

    const QRectF icon(cell.center().x() - Grid::kIconSize / 2.0, cell.top(), Grid::kIconSize,
                      Grid::kIconSize);
    paintIcon(painter, icon, index);
    if (opening) paintSpinner(painter, icon, m_context.spinnerAngle);

    painter->setFont(m_nameFont);
    painter->setPen(Theme::text());
    const QFontMetricsF metrics(m_nameFont);
    // The name lines start one kCellSpacing below the icon and step down by the font's line
    // spacing.
    qreal y = icon.bottom() + Grid::kCellSpacing;
    const QStringList lines = nameLines(index.data(MiniProgramListModel::NameRole).toString());
    for (const QString& line : lines) {
        const QRectF box(cell.center().x() - Grid::kNameWidth / 2.0, y, Grid::kNameWidth,
                         metrics.lineSpacing());
        painter->drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
    }
    painter->restore();
}

void MiniProgramCellDelegate::paintIcon(QPainter* painter, const QRectF& box,
                                        const QModelIndex& index) const {
    QPainterPath shape;
    shape.addRoundedRect(box, Grid::kIconRadius, Grid::kIconRadius);
    // A translucent grey rounded backdrop is painted first. It shows through a picture with
    // transparent parts and sits behind the placeholder.
    QColor fill(Qt::gray);
    fill.setAlphaF(float(Grid::kIconFillOpacity));
    painter->fillPath(shape, fill);

    const QUrl url = index.data(MiniProgramListModel::IconURLRole).toUrl();
    RemotePicture picture;
    // The picture starts as failed, so with no loader or no usable URL the placeholder path below
    // is taken.
    picture.state = PictureState::failed;
    if (m_context.pictures && url.isValid() && !url.isEmpty()) {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The picture is asked for in device pixels. For example, a box 50 wide at ratio 2 asks
        // for 100×100, so the icon stays sharp on high-density screens.
        const QSize deviceBox(qRound(box.width() * ratio), qRound(box.height() * ratio));
        // The row key goes with the request. The grid view's repaintRows matches the keys that
        // picturesArrived reports against this same RowKeyRole.
        picture =
            m_context.pictures->picture(url, deviceBox, PictureFit::cover,
                                        index.data(MiniProgramListModel::RowKeyRole).toLongLong());
    }
    if (picture.state == PictureState::loaded && !picture.image.isNull()) {
        painter->save();
        // Clipping to the rounded shape gives the picture the icon's rounded corners.
        painter->setClipPath(shape);
        painter->drawImage(box, picture.image);
        painter->restore();
        return;
    }
    QColor tint = Theme::primary();
    tint.setAlphaF(float(Grid::kPlaceholderOpacity));
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap symbol =
        SymbolIcon::pixmap(QStringLiteral("app.fill"), Grid::kPlaceholderSymbolSize, tint, ratio);
    const QRectF place(box.center().x() - Grid::kPlaceholderSymbolSize / 2.0,
                       box.center().y() - Grid::kPlaceholderSymbolSize / 2.0,
                       Grid::kPlaceholderSymbolSize, Grid::kPlaceholderSymbolSize);
    painter->drawPixmap(place.toRect(), symbol);
}

void MiniProgramCellDelegate::paintSpinner(QPainter* painter, const QRectF& box, qreal angle) {
    const QRectF ring(box.center().x() - Grid::kSpinnerSize / 2.0,
                      box.center().y() - Grid::kSpinnerSize / 2.0, Grid::kSpinnerSize,
                      Grid::kSpinnerSize);
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 200));
    // A mostly opaque white disc, 5 wider than the ring on each side, keeps the arc visible over
    // any icon.
    painter->drawEllipse(ring.adjusted(-5, -5, 5, 5));
    QPen pen(Theme::primary(), 2.2);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree. The 270-degree arc starts at minus the angle, so
    // a growing angle turns it clockwise.
    painter->drawArc(ring, int(-angle * 16), 270 * 16);
    painter->restore();
}

} // namespace kivo
