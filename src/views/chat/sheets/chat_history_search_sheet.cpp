/*
 * Builds the find-in-chat dialog: a search field above a stacked area that shows a hint, a
 * no-match label or a list of hits. Any of these changes reruns searchLoadedHistory over the whole
 * loaded list and replaces the hit model wholesale: an edit of the query, a change of the selected
 * chat or signed-in user, or any insert, removal, move, reset or data change in the loaded
 * messages. A private delegate draws each hit as a sender-and-time line over wrapped text of
 * bounded height, and sizes each row to match.
 */
#include "views/chat/sheets/chat_history_search_sheet.h"

#include "services/store/account_store.h"
#include "services/store/conversation_store.h"
#include "services/store/lists/message_list_model.h"
#include "views/chat/sheets/chat_info_style.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QAbstractListModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kivo {

using namespace ChatInfoStyle;

// The hits as rows of a list; replaced whole on each recomputation.
class HistorySearchHitModel : public QAbstractListModel {
public:
    enum Role { SenderRole = Qt::UserRole + 1, TimeRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_hits.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_hits.size()) return {};
        const HistorySearchHit& hit = m_hits.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return hit.text;
        case Qt::AccessibleTextRole:
            // Assistive technology reads the sender and the text as one string, joined by a
            // full-width colon.
            return hit.sender + QStringLiteral("：") + hit.text;
        case SenderRole:
            return hit.sender;
        case TimeRole:
            return hit.time;
        default:
            return {};
        }
    }
    // Uses a reset rather than row diffs, because hits are recomputed from scratch on every
    // change.
    void setHits(QList<HistorySearchHit> hits) {
        beginResetModel();
        m_hits = std::move(hits);
        endResetModel();
    }
    const QList<HistorySearchHit>& hits() const { return m_hits; }

private:
    QList<HistorySearchHit> m_hits;
};

namespace {

// A hit: sender and time on one line, the text below on up to three lines.
class HistoryHitDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Height is the top and bottom padding, plus one sender line, plus the spacing, plus the
        // text's wrapped height as capped by textHeight.
        const QFontMetrics head(pixelFont(option.font, kHitSenderSize, QFont::DemiBold));
        return {option.rect.width(),
                2 * kHitPadV + head.height() + kHitSpacing +
                    textHeight(option, index.data().toString(), textWidth(option))};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Saving and restoring the painter keeps this item's font and pen changes from reaching
        // other items.
        painter->save();
        const QRect area = option.rect.adjusted(kHitPadH, kHitPadV, -kHitPadH, -kHitPadV);
        const QFont senderFont = pixelFont(option.font, kHitSenderSize, QFont::DemiBold);
        const QFontMetrics head(senderFont);
        const QFont timeFont = pixelFont(option.font, kHitTimeSize);
        const QString time = index.data(HistorySearchHitModel::TimeRole).toString();
        // The time is measured and drawn first, right-aligned on the sender's line, so the sender
        // can be elided into the space left.
        const int timeWidth = QFontMetrics(timeFont).horizontalAdvance(time);
        painter->setFont(timeFont);
        painter->setPen(Theme::textTertiary());
        painter->drawText(QRect(area.right() - timeWidth, area.top(), timeWidth, head.height()),
                          Qt::AlignRight | Qt::AlignVCenter, time);
        painter->setFont(senderFont);
        painter->setPen(Theme::primaryDark());
        // The sender gets the line width minus the time and a gap, never below zero, so a long
        // nick ends in an ellipsis instead of running under the time.
        const QString sender =
            head.elidedText(index.data(HistorySearchHitModel::SenderRole).toString(),
                            Qt::ElideRight, std::max(0, area.width() - timeWidth - kHitSpacing));
        painter->drawText(QRect(area.left(), area.top(), area.width(), head.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, sender);
        const QFont textFont = pixelFont(option.font, kHitTextSize);
        painter->setFont(textFont);
        painter->setPen(Theme::text());
        const QString text = index.data().toString();
        const int top = area.top() + head.height() + kHitSpacing;
        // The text rectangle uses the same capped height as sizeHint, so drawText clips lines past
        // the limit instead of overflowing the row.
        painter->drawText(
            QRect(area.left(), top, area.width(), textHeight(option, text, area.width())),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        painter->restore();
    }

private:
    static int textWidth(const QStyleOptionViewItem& option) {
        // At least 1, so a row narrower than its padding still measures with a positive width.
        return std::max(1, option.rect.width() - 2 * kHitPadH);
    }
    static int textHeight(const QStyleOptionViewItem& option, const QString& text, int width) {
        const QFontMetrics metrics(pixelFont(option.font, kHitTextSize));
        // Measures the full wrapped height in a rectangle too tall to cut it, then clamps it
        // between one line and kHitTextLines lines. An empty text still takes one line; a longer
        // text is cut to the limit.
        const int full =
            metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height();
        return std::clamp(full, metrics.lineSpacing(), kHitTextLines * metrics.lineSpacing());
    }
};

} // namespace

ChatHistorySearchSheet::ChatHistorySearchSheet(ConversationStore& conversation,
                                               AccountStore& account, ChatSession session,
                                               QWidget* parent)
    : QDialog(parent)
    , m_conversation(conversation)
    , m_account(account)
    , m_session(std::move(session)) {
    setWindowTitle(QStringLiteral("查找聊天内容"));
    setFixedSize(kSearchWidth, kSearchHeight);
    // Without autoFillBackground the Window colour set below would not be painted behind the
    // dialog.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Theme::bg());
    setPalette(background);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(kSearchHeaderPad, kSearchHeaderPad, kSearchHeaderPad,
                               kSearchHeaderPad);
    header->addWidget(makePlainLabel(QStringLiteral("查找聊天内容"), kSheetTitleSize,
                                     FontSizeUnit::pixel, QFont::DemiBold, Theme::text(), this));
    header->addStretch();
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setFlat(true);
    // Not an auto-default button, so pressing Return in the search field does not press it and
    // close the sheet.
    m_close->setAutoDefault(false);
    m_close->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(Theme::primary().name()));
    header->addWidget(m_close);
    column->addLayout(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;")
                               .arg(Theme::separator().name(QColor::HexArgb)));
    column->addWidget(divider);

    auto* field = new QFrame(this);
    field->setObjectName(QStringLiteral("historySearchField"));
    // The field's tint is black, with kSearchFieldOpacity scaled to a 0-255 alpha. The id selector
    // keeps the rule on the frame and off its children.
    field->setStyleSheet(QStringLiteral("#historySearchField { background: rgba(0,0,0,%1); "
                                        "border-radius: %2px; }")
                             .arg(int(kSearchFieldOpacity * 255))
                             .arg(int(kSearchFieldRadius)));
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(kSearchFieldPad, kSearchFieldPad, kSearchFieldPad,
                                 kSearchFieldPad);
    fieldRow->setSpacing(kSearchFieldSpacing);
    auto* glass = new QLabel(field);
    // Drawn at the widget's device pixel ratio so the icon stays sharp on high-density screens.
    glass->setPixmap(SymbolIcon::pixmap(QStringLiteral("magnifyingglass"), kHitTextSize,
                                        Theme::textTertiary(), devicePixelRatioF()));
    fieldRow->addWidget(glass);
    m_query = new QLineEdit(field);
    m_query->setFrame(false);
    m_query->setPlaceholderText(QStringLiteral("搜索文字"));
    m_query->setAccessibleName(QStringLiteral("搜索文字"));
    m_query->setStyleSheet(QStringLiteral("background: transparent;"));
    fieldRow->addWidget(m_query, 1);
    auto* fieldBox = new QVBoxLayout;
    fieldBox->setContentsMargins(kSearchFieldMargin, kSearchFieldMargin, kSearchFieldMargin,
                                 kSearchFieldMargin);
    fieldBox->addWidget(field);
    column->addLayout(fieldBox);

    m_results = new QStackedWidget(this);
    m_hint = makePlainLabel(QStringLiteral("输入关键词搜索当前已加载的聊天记录"), kSearchHintSize,
                            FontSizeUnit::pixel, QFont::Normal, Theme::textTertiary(), this);
    m_hint->setAlignment(Qt::AlignCenter);
    m_empty = makePlainLabel(QStringLiteral("无匹配结果"), kSearchEmptySize, FontSizeUnit::pixel,
                             QFont::Normal, Theme::textSecondary(), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_list = new QListView(this);
    m_list->setAccessibleName(QStringLiteral("搜索结果"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows differ in height with their text, so uniform sizes stay off and the delegate's sizeHint
    // is asked for each row.
    m_list->setUniformItemSizes(false);
    m_model = new HistorySearchHitModel(this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new HistoryHitDelegate(m_list));
    // The three pages share the results area; recompute picks which one shows.
    m_results->addWidget(m_hint);
    m_results->addWidget(m_empty);
    m_results->addWidget(m_list);
    column->addWidget(m_results, 1);

    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_query, &QLineEdit::textChanged, this, &ChatHistorySearchSheet::recompute);
    // Switching chats or users changes the search scope, so the hits are recomputed even when the
    // query is unchanged.
    connect(&m_conversation, &ConversationStore::selectedSessionIDChanged, this,
            &ChatHistorySearchSheet::recompute);
    connect(&m_account, &AccountStore::currentUserChanged, this,
            &ChatHistorySearchSheet::recompute);
    MessageListModel* messages = m_conversation.messages();
    // Any change to the loaded messages, including data edits, reruns the whole search; nothing is
    // updated incrementally.
    connect(messages, &QAbstractItemModel::rowsInserted, this, &ChatHistorySearchSheet::recompute);
    connect(messages, &QAbstractItemModel::rowsRemoved, this, &ChatHistorySearchSheet::recompute);
    connect(messages, &QAbstractItemModel::rowsMoved, this, &ChatHistorySearchSheet::recompute);
    connect(messages, &QAbstractItemModel::modelReset, this, &ChatHistorySearchSheet::recompute);
    connect(messages, &QAbstractItemModel::dataChanged, this, &ChatHistorySearchSheet::recompute);
    // The first run picks the starting page, which is the hint because the query starts empty.
    recompute();
}

ChatHistorySearchSheet::~ChatHistorySearchSheet() = default;

const QList<HistorySearchHit>& ChatHistorySearchSheet::hits() const {
    return m_model->hits();
}

QString ChatHistorySearchSheet::resultStateText() const {
    // Returns the text of whichever label page is shown, or an empty text while the hit list is
    // shown.
    if (m_results->currentWidget() == m_hint) return m_hint->text();
    if (m_results->currentWidget() == m_empty) return m_empty->text();
    return QString();
}

void ChatHistorySearchSheet::recompute() {
    HistorySearchScope scope;
    scope.chatId = m_session.id;
    // Hits come only when the selected chat is this sheet's own chat; otherwise the model is
    // emptied.
    scope.openChatId = m_conversation.selectedSessionID();
    // Without a signed-in user the scope's uid stays empty, so unnamed senders read as "对方".
    if (const auto& user = m_account.currentUser()) scope.currentUid = user->id;
    const QString typed = m_query->text();
    m_model->setHits(searchLoadedHistory(*m_conversation.messages(), typed, scope));
    // The page follows the trimmed query, not the raw text. White space alone keeps the hint. A
    // real query with no hits, including one made while another chat is open, shows the no-match
    // label.
    if (historySearchQuery(typed).isEmpty())
        m_results->setCurrentWidget(m_hint);
    else if (m_model->rowCount() == 0)
        m_results->setCurrentWidget(m_empty);
    else
        m_results->setCurrentWidget(m_list);
}

} // namespace kivo
