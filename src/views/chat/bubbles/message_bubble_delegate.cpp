/*
 * Item delegate for the chat message list: it builds a BubbleLayout for each row, caches it, and
 * uses it for size hints, painting and hit testing. A layout is kept under its row id and reused
 * only while the inputs gathered from the row and the list context compare equal. These inputs are
 * width, font, whether the message is mine, group and multi-select state, send failure and
 * translation, so any change to them rebuilds the layout. Changes to the message content itself
 * must go through dropLayout or dropAll. Avatars load asynchronously through the shared avatar
 * cache and announce their arrival with avatarArrived. Symbol pixmaps are kept by name, size,
 * colour and pixel ratio.
 */
#include "views/chat/bubbles/message_bubble_delegate.h"

#include "config/app_config.h"
#include "services/avatars/avatar_image_cache.h"
#include "services/store/lists/message_list_model.h"
#include "views/chat/bubbles/bubble_style.h"
#include "views/chat/message_list_style.h"
#include "views/common/avatar_view.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace kivo {

namespace {

namespace S = BubbleStyle;

// Black at the given opacity, used for the quote and translation backdrops.
QColor blackAt(qreal opacity) {
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

// Scales the colour's existing alpha rather than replacing it, so an already translucent colour
// becomes fainter still.
QColor withOpacity(QColor colour, qreal opacity) {
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

// Fill behind the placeholder figure when an avatar is missing or has not loaded.
const QColor kPlaceholderGrey(199, 199, 204);

} // namespace

// m_model keeps the model's address, so the model must outlive the delegate.
MessageBubbleDelegate::MessageBubbleDelegate(MessageListModel& model,
                                             const MessageListContext& context, VoicePlayer& player,
                                             QObject* parent)
    : QStyledItemDelegate(parent)
    , m_context(context)
    , m_player(player)
    , m_model(&model) {
}

void MessageBubbleDelegate::setBaseFont(const QFont& font) {
    // An unchanged font keeps the cache; a new font clears every cached layout.
    if (font == m_font) return;
    m_font = font;
    dropAll();
}

qint64 MessageBubbleDelegate::rowKeyOf(const QString& rowId) {
    // Clears the top bit so the key is never negative; the low 63 bits of the hash are kept as
    // they are.
    return qint64(qHash(rowId) & 0x7fffffffffffffffULL);
}

// Collects everything a layout depends on; layoutFor compares the result with the cached inputs to
// decide whether to rebuild.
BubbleInputs MessageBubbleDelegate::inputsFor(int row, int width) const {
    const MessageRow& r = m_model->rowAt(row);
    BubbleInputs inputs;
    inputs.width = width;
    inputs.isMine = BubbleRules::isMine(r.message, m_context.currentUser());
    inputs.isGroup = m_context.isGroup();
    inputs.multiSelect = m_context.multiSelect();
    inputs.sendFailed = r.sendFailed;
    const auto& translations = m_context.translations();
    // Only rows with an entry in the context's translation map get a translation.
    if (const auto it = translations.constFind(r.rowId); it != translations.cend())
        inputs.translation = *it;
    inputs.font = m_font;
    return inputs;
}

BodyContext MessageBubbleDelegate::bodyContext(int row) const {
    BodyContext context;
    context.player = &m_player;
    context.pictures = m_pictures;
    // An out-of-range row still gets the player and the loader, with isMine false and a row key of
    // 0.
    if (row >= 0 && row < m_model->count()) {
        const MessageRow& r = m_model->rowAt(row);
        context.isMine = BubbleRules::isMine(r.message, m_context.currentUser());
        context.rowKey = rowKeyOf(r.rowId);
    }
    return context;
}

std::shared_ptr<const BubbleLayout> MessageBubbleDelegate::layoutFor(int row, int width) const {
    // Out-of-range rows give a null layout; sizeHint then returns an invalid QSize and paint draws
    // nothing.
    if (row < 0 || row >= m_model->count()) return {};
    const MessageRow& r = m_model->rowAt(row);
    const BubbleInputs inputs = inputsFor(row, width);
    // A cached layout is reused only while its inputs equal the fresh ones; for example, a resize
    // to a new width rebuilds it.
    if (const auto it = m_cache.constFind(r.rowId); it != m_cache.cend() && (*it)->inputs == inputs)
        return *it;
    auto layout =
        std::make_shared<const BubbleLayout>(BubbleLayout::make(r, inputs, bodyContext(row)));
    // insert replaces any stale layout kept for the same row id.
    m_cache.insert(r.rowId, layout);
    return layout;
}

void MessageBubbleDelegate::dropLayout(const QString& rowId) {
    // Needed when a row's message changes without changing its inputs, because the cache would
    // otherwise keep the old layout.
    m_cache.remove(rowId);
}

void MessageBubbleDelegate::dropAll() {
    m_cache.clear();
}

QSize MessageBubbleDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const auto layout = layoutFor(index.row(), option.rect.width());
    return layout ? layout->size : QSize();
}

BubbleHit MessageBubbleDelegate::hitTest(int row, int width, const QPoint& p) const {
    const auto layout = layoutFor(row, width);
    if (!layout) return {};
    const BubbleLayout& l = *layout;
    // The checkmark is tested first, and its hit area reaches kCheckPadTop above the drawn mark.
    if (!l.check.isEmpty() &&
        l.check.adjusted(0, -MessageListStyle::kCheckPadTop, 0, 0).contains(p))
        return {BubblePart::CheckMark, {}, l.check};
    // System rows answer only to the checkmark.
    if (l.system) return {};
    // Only other people's avatars are clickable; a point on the user's own avatar falls through to
    // the later tests.
    if (!l.inputs.isMine && l.avatar.contains(p)) return {BubblePart::Avatar, {}, l.avatar};
    if (l.receipt.kind == BubbleRules::ReceiptKind::ReadCount && l.receiptText.rect.contains(p))
        return {BubblePart::ReadCount, {}, l.receiptText.rect};
    if (l.body.contains(p)) {
        if (l.bodyImpl) {
            const ChatMessage& message = m_model->at(row);
            BodyContext context = bodyContext(row);
            // Recomputes the body width the same way paint does, so actionAt sees the width the
            // body was drawn at.
            context.maxWidth = BubbleLayout::bodyMaxWidth(l.inputs, !l.filled);
            // The point is made relative to the body's top-left, as MessageBody::actionAt expects.
            return {BubblePart::Body,
                    l.bodyImpl->actionAt(p - l.body.topLeft(), l.body.size(), message, context),
                    l.body};
        }
        // A text body reports Text only when the layout marks it selectable; otherwise the bubble
        // test below applies.
        if (l.textSelectable) return {BubblePart::Text, {}, l.body};
    }
    if (l.bubble.contains(p)) return {BubblePart::Bubble, {}, l.bubble};
    return {};
}

std::optional<QUrl> MessageBubbleDelegate::myAvatar() const {
    const auto& user = m_context.currentUser();
    if (!user) return std::nullopt;
    // With no current user there is no own avatar, and paint keeps the message's avatar URL.
    return AppConfig::resolveResourceURL(user->avatar);
}

QCoro::Task<> MessageBubbleDelegate::loadAvatar(QPointer<MessageBubbleDelegate> self, QUrl url,
                                                int side) {
    const QImage image = co_await AvatarImageCache::shared().image(url, side);
    // The delegate may be destroyed during the wait; the guarded pointer stops the update in that
    // case.
    if (!self) co_return;
    self->m_avatarLoads.remove(url);
    // A null image marks the URL as failed, so paintAvatar stops requesting it and shows the
    // placeholder.
    if (image.isNull()) self->m_avatarFailed.insert(url);
    // Emitted on success and on failure alike, so the view repaints either way.
    Q_EMIT self->avatarArrived();
}

void MessageBubbleDelegate::paintAvatar(QPainter* painter, const QRect& square,
                                        const std::optional<QUrl>& url) const {
    QPainterPath clip;
    clip.addRoundedRect(QRectF(square), S::kAvatarCorner, S::kAvatarCorner);
    painter->save();
    painter->setClipPath(clip, Qt::IntersectClip);
    // The side is in device pixels, so the cached image matches the screen density; without a
    // device the ratio is 1.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const int side = qRound(square.width() * ratio);
    std::optional<QImage> image;
    if (url && url->isValid()) {
        image = AvatarImageCache::shared().memoryImage(*url, side);
        // At most one load is in flight per URL, and a failed URL is not requested again while
        // this delegate lives.
        if (!image && !m_avatarLoads.contains(*url) && !m_avatarFailed.contains(*url)) {
            m_avatarLoads.insert(*url);
            // paint is const, but starting a load needs a non-const delegate for the guarded
            // pointer.
            auto* self = const_cast<MessageBubbleDelegate*>(this);
            [[maybe_unused]] auto task =
                loadAvatar(QPointer<MessageBubbleDelegate>(self), *url, side);
        }
    }
    if (image && !image->isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(QRectF(square), *image);
    } else {
        // A head over shoulders on grey: the avatar without placeholder text.
        painter->fillRect(square, kPlaceholderGrey);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::white);
        painter->drawPath(avatarPersonPath(QRectF(square).center(), 0.42 * square.width()));
    }
    painter->restore();
}

void MessageBubbleDelegate::paintSymbol(QPainter* painter, const QRect& square, const QString& name,
                                        const QColor& colour) const {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The key includes width, colour and pixel ratio, so each combination is rasterised once and
    // then reused.
    const QString key = name + u'|' + QString::number(square.width()) + u'|' +
                        colour.name(QColor::HexArgb) + u'|' + QString::number(ratio);
    auto it = m_symbols.find(key);
    if (it == m_symbols.end())
        it = m_symbols.insert(key, SymbolIcon::pixmap(name, square.width(), colour, ratio));
    painter->drawPixmap(square.topLeft(), *it);
}

void MessageBubbleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const int row = index.row();
    const auto layout = layoutFor(row, option.rect.width());
    if (!layout) return;
    const BubbleLayout& l = *layout;
    const QPoint o = option.rect.topLeft();
    const ChatMessage& message = m_model->at(row);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if (!l.check.isEmpty()) {
        // A row shows as ticked only when its message has a mid in the selected set; a message
        // without a mid never shows ticked.
        const bool ticked = message.mid && m_context.selectedMids().contains(*message.mid);
        paintSymbol(painter, l.check.translated(o),
                    ticked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                    Theme::primary());
    }
    // System rows draw only their text after the checkmark; the early return still restores the
    // painter.
    if (l.system) {
        l.systemText.paint(painter, o);
        painter->restore();
        return;
    }

    std::optional<QUrl> avatar = l.messageAvatarURL;
    // The user's own messages show the current avatar when one resolves, overriding the avatar
    // stored on the message.
    if (l.inputs.isMine)
        if (const auto mine = myAvatar()) avatar = mine;
    paintAvatar(painter, l.avatar.translated(o), avatar);

    l.nick.paint(painter, o);

    if (!l.quote.isEmpty()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(blackAt(S::kQuoteFillOpacity));
        painter->drawRoundedRect(QRectF(l.quote.translated(o)), S::kQuoteCorner, S::kQuoteCorner);
        painter->setBrush(withOpacity(Theme::textSecondary(), S::kQuoteBarOpacity));
        painter->drawRoundedRect(QRectF(l.quoteBar.translated(o)), S::kQuoteBarCorner,
                                 S::kQuoteBarCorner);
        l.quoteText.paint(painter, o);
    }

    // Unfilled layouts leave the background to a bare body.
    if (l.filled) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(l.inputs.isMine ? Theme::bubbleMine() : Theme::bubbleOther());
        painter->drawRoundedRect(QRectF(l.bubble.translated(o)), S::kBubbleCorner,
                                 S::kBubbleCorner);
    }
    if (l.bodyImpl) {
        BodyContext context = bodyContext(row);
        // The same call in hitTest keeps the painted width and the clickable width in step.
        context.maxWidth = BubbleLayout::bodyMaxWidth(l.inputs, !l.filled);
        // The inner save and restore keep any pen, brush, clip or transform the body sets from
        // reaching the marks drawn after it.
        painter->save();
        l.bodyImpl->paint(painter, l.body.translated(o), message, context);
        painter->restore();
    } else {
        l.text.paint(painter, o);
    }
    // Marks are drawn after the body so that they sit on top of it.
    if (l.burnMark)
        paintSymbol(painter, l.burnMark->translated(o), QStringLiteral("flame.fill"),
                    S::kBurnMarkColour);
    if (l.failedMark)
        paintSymbol(painter, l.failedMark->translated(o),
                    QStringLiteral("exclamationmark.circle.fill"), S::kFailedMarkColour);

    if (!l.translation.isEmpty()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(blackAt(S::kTranslationFillOpacity));
        painter->drawRoundedRect(QRectF(l.translation.translated(o)), S::kTranslationCorner,
                                 S::kTranslationCorner);
        l.translationText.paint(painter, o);
    }
    // Receipt and time are painted last, above everything else in the row.
    l.receiptText.paint(painter, o);
    l.timeText.paint(painter, o);
    painter->restore();
}

} // namespace kivo
