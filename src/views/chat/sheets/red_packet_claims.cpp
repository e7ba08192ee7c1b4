/*
 * The red packet's claim list as a Qt model and delegate. setClaims swaps the whole list under a
 * model reset. The delegate reads each claim straight from the model's claims() and asks data()
 * only for the last-row flag. Each row has a fixed height: a neutral avatar square on the left,
 * the amount right-aligned, and a name line over a time line in between. A best-luck claim gets a
 * capsule badge after its name, and every row except the last gets an indented separator at its
 * bottom.
 */
#include "views/chat/sheets/red_packet_claims.h"

#include "models/money/yuan_amount.h"
#include "views/chat/sheets/payment_style.h"
#include "views/common/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace kivo {

// Replaces every row at once; views drop their indexes and lay the list out again.
void RedPacketClaimModel::setClaims(QList<RedPacketGrabItem> claims) {
    beginResetModel();
    m_claims = std::move(claims);
    endResetModel();
}

// A flat list: a valid parent has no children.
int RedPacketClaimModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_claims.size());
}

// A best-luck claim's text ends in " 手气最佳".
QString RedPacketClaimModel::accessibleText(const RedPacketGrabItem& claim) {
    QString text = claim.nick + u' ' + YuanAmount::fenText(claim.amountFen) + u'元';
    if (claim.isBestLuck) text += QStringLiteral(" 手气最佳");
    return text;
}

QVariant RedPacketClaimModel::data(const QModelIndex& index, int role) const {
    // Rows past the end and invalid indexes give an empty QVariant.
    if (!index.isValid() || index.row() >= m_claims.size()) return {};
    const RedPacketGrabItem& claim = m_claims.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return claim.nick;
    case Qt::AccessibleTextRole:
        return accessibleText(claim);
    case IsLastRole:
        // The last row is the one whose id is the final claim's id.
        return claim.id == m_claims.constLast().id;
    default:
        return {};
    }
}

// Only the height is fixed, at kRowHeight; the width follows the view. With uniform item sizes the
// view can measure once.
QSize RedPacketClaimDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex&) const {
    return {option.rect.width(), OpenRedPacketStyle::kRowHeight};
}

void RedPacketClaimDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // For any other model, or a row past the end, nothing is painted.
    const auto* model = qobject_cast<const RedPacketClaimModel*>(index.model());
    if (!model || index.row() >= model->claims().size()) return;
    const RedPacketGrabItem& claim = model->claims().at(index.row());
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The avatar's square: a neutral placeholder.
    const QRectF avatar(row.left() + OpenRedPacketStyle::kRowPadH,
                        row.center().y() - OpenRedPacketStyle::kRowAvatar / 2.0,
                        OpenRedPacketStyle::kRowAvatar, OpenRedPacketStyle::kRowAvatar);
    QPainterPath square;
    square.addRoundedRect(avatar, OpenRedPacketStyle::kRowAvatarRadius,
                          OpenRedPacketStyle::kRowAvatarRadius);
    painter->fillPath(square, Theme::panel());

    QFont amountFont = option.font;
    amountFont.setPixelSize(OpenRedPacketStyle::kRowAmountSize);
    amountFont.setWeight(QFont::DemiBold);
    const QString amount = YuanAmount::fenText(claim.amountFen) + u'元';
    // The amount is measured first, because the name column ends kRowGap pixels before it.
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount);
    const int right = row.right() - OpenRedPacketStyle::kRowPadH;
    painter->setFont(amountFont);
    painter->setPen(Theme::text());
    painter->drawText(QRect(right - amountWidth, row.top(), amountWidth, row.height()),
                      Qt::AlignVCenter | Qt::AlignRight, amount);

    // The name column starts 10 pixels right of the avatar.
    const int nameLeft = int(avatar.right()) + 10;
    const int nameRight = right - amountWidth - OpenRedPacketStyle::kRowGap;
    QFont badgeFont = option.font;
    badgeFont.setPixelSize(OpenRedPacketStyle::kRowBadgeSize);
    badgeFont.setWeight(QFont::DemiBold);
    const QString badge = QStringLiteral("手气最佳");
    // The badge's width is its text advance plus 12 pixels of padding, and 0 for a claim without
    // best luck.
    const int badgeWidth =
        claim.isBestLuck ? QFontMetrics(badgeFont).horizontalAdvance(badge) + 12 : 0;

    QFont nameFont = option.font;
    nameFont.setPixelSize(OpenRedPacketStyle::kRowNameSize);
    nameFont.setWeight(QFont::Medium);
    const QFontMetrics nameMetrics(nameFont);
    // The badge and its 6-pixel gap come out of the name's space, clamped at 0. E.g. a 200-pixel
    // column with a 60-pixel badge leaves 200 - 66 = 134 pixels for the nick.
    const int nameSpace = std::max(0, nameRight - nameLeft - (badgeWidth ? badgeWidth + 6 : 0));
    // A peer's nick: plain text on one line, elided.
    const QString nick = nameMetrics.elidedText(claim.nick, Qt::ElideRight, nameSpace);
    // The name and time lines, each one name-font line high, are centred together. E.g. a 60-pixel
    // row with 18-pixel lines starts at top + 12.
    const int nameTop = row.top() + (row.height() - 2 * nameMetrics.height()) / 2;
    painter->setFont(nameFont);
    painter->drawText(QRect(nameLeft, nameTop, nameSpace, nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, nick);
    if (claim.isBestLuck) {
        // The pill follows the elided nick's actual width plus 6 pixels, so it sits right after a
        // short name. It is inset 2 pixels top and bottom.
        const QRectF pill(nameLeft + nameMetrics.horizontalAdvance(nick) + 6, nameTop + 2,
                          badgeWidth, nameMetrics.height() - 4);
        QPainterPath capsule;
        // A radius of half the height rounds the ends into a capsule.
        capsule.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter->fillPath(capsule, OpenRedPacketStyle::bestLuckFill());
        painter->setFont(badgeFont);
        painter->setPen(OpenRedPacketStyle::bestLuckText());
        painter->drawText(pill, Qt::AlignCenter, badge);
    }
    QFont timeFont = option.font;
    timeFont.setPixelSize(OpenRedPacketStyle::kRowTimeSize);
    painter->setFont(timeFont);
    painter->setPen(Theme::textTertiary());
    // An empty time keeps its line, so every row has the same two lines.
    painter->drawText(
        QRect(nameLeft, nameTop + nameMetrics.height(), nameRight - nameLeft, nameMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(timeFont).elidedText(claim.timeText, Qt::ElideRight,
                                          std::max(0, nameRight - nameLeft)));

    // The last row has no separator, so none hangs below the list.
    if (!index.data(RedPacketClaimModel::IsLastRole).toBool()) {
        QColor line = Theme::separator();
        line.setAlphaF(float(PaymentStyle::kSeparatorOpacity));
        painter->fillRect(QRect(row.left() + OpenRedPacketStyle::kRowSeparatorIndent, row.bottom(),
                                row.width() - OpenRedPacketStyle::kRowSeparatorIndent, 1),
                          line);
    }
    painter->restore();
}

} // namespace kivo
