/*
 * Stacks the re-edit banner, the quote bar and the @ picker in one column and shows or hides each
 * from state held by MessagePaneState and ConversationStore. Every change signal that could alter
 * a condition calls refresh, which recomputes all three visibilities at once. Button handlers
 * never hide strips directly; they change store or pane state and let the resulting signal drive
 * refresh. The pane's candidate list feeds the picker, and the candidates are emptied whenever the
 * selected chat changes.
 */
#include "views/chat/composer/composer_banners_view.h"

#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "views/chat/composer/at_candidate_list_model.h"
#include "views/chat/composer/at_candidates_loader.h"
#include "views/chat/composer/at_picker_bar.h"
#include "views/chat/composer/composer_style.h"
#include "views/chat/message_pane_state.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace S = ComposerStyle;

namespace {

// A strip on a flat fill.
class FilledStrip : public QWidget {
public:
    FilledStrip(const QColor& fill, QWidget* parent)
        : QWidget(parent)
        , m_fill(fill) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), m_fill);
    }

private:
    QColor m_fill;
};

// The quote bar's accent: a thin rounded bar in the primary colour.
class AccentBar : public QWidget {
public:
    explicit AccentBar(QWidget* parent)
        : QWidget(parent) {
        // The accent has a fixed size so the wrapping quote text beside it cannot stretch it.
        setFixedSize(S::kQuoteAccentWidth, S::kQuoteAccentHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), S::kQuoteAccentRadius, S::kQuoteAccentRadius);
        painter.fillPath(path, Theme::primary());
    }
};

// Installs the layout on the strip itself, so callers only add widgets to the returned row.
QHBoxLayout* stripRow(QWidget* strip) {
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(S::kBannerPadH, S::kBannerPadV, S::kBannerPadH, S::kBannerPadV);
    row->setSpacing(S::kBannerSpacing);
    return row;
}

QLabel* secondaryLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(S::kBannerTextSize);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Theme::textSecondary());
    label->setPalette(p);
    return label;
}

// The icon is rendered at the parent's device pixel ratio, so parent must already exist when this
// runs.
QPushButton* closeSymbolButton(const QString& accessibleName, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(S::kBannerCloseSize, S::kBannerCloseSize));
    button->setIcon(
        QIcon(SymbolIcon::pixmap(QStringLiteral("xmark.circle.fill"), S::kBannerCloseSize,
                                 Theme::textTertiary(), parent->devicePixelRatioF())));
    button->setStyleSheet(QStringLiteral("QPushButton{border:none;background:none;padding:0;}"));
    return button;
}

} // namespace

ComposerBannersView::ComposerBannersView(AppState& store, MessagePaneState& pane, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_pane(pane) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_reedit = buildReeditBanner();
    m_quote = buildQuoteBar();
    m_picker = new AtPickerBar(this);
    column->addWidget(m_reedit);
    column->addWidget(m_quote);
    column->addWidget(m_picker);

    connect(m_picker, &AtPickerBar::picked, this, &ComposerBannersView::insertAt);
    connect(m_picker, &AtPickerBar::closeRequested, this,
            [this] { m_pane.setShowAtPicker(false); });

    // Each source below can change one of refresh's conditions, so all of them run the same full
    // recompute.
    const auto refreshLater = [this] { refresh(); };
    connect(&m_pane, &MessagePaneState::showReeditBannerChanged, this, refreshLater);
    connect(&m_pane, &MessagePaneState::showAtPickerChanged, this, refreshLater);
    connect(m_store.conversation(), &ConversationStore::reeditDraftChanged, this, refreshLater);
    connect(m_store.conversation(), &ConversationStore::pendingQuoteChanged, this, refreshLater);
    connect(&m_pane, &MessagePaneState::atCandidatesChanged, this,
            [this] { m_picker->setCandidates(m_pane.atCandidates); });
    // The members of the chat left behind must never be offered in the next.
    connect(m_store.conversation(), &ConversationStore::selectedSessionIDChanged, this,
            [this] { m_pane.setAtCandidates({}); });

    // Brings the new view in line with state that existed before these connections were made.
    m_picker->setCandidates(m_pane.atCandidates);
    refresh();
}

QWidget* ComposerBannersView::buildReeditBanner() {
    auto* strip = new FilledStrip(S::kReeditFill, this);
    QHBoxLayout* row = stripRow(strip);
    row->addWidget(secondaryLabel(QStringLiteral("可重新编辑撤回的消息"), strip));
    row->addStretch(1);
    m_reeditButton = new QPushButton(QStringLiteral("重新编辑"), strip);
    m_reeditButton->setAccessibleName(m_reeditButton->text());
    m_reeditButton->setFlat(true);
    m_reeditButton->setCursor(Qt::PointingHandCursor);
    m_reeditButton->setStyleSheet(
        QStringLiteral("QPushButton{color:%1;border:none;background:none;padding:0;}")
            .arg(Theme::primary().name()));
    row->addWidget(m_reeditButton);
    m_reeditClose = closeSymbolButton(QStringLiteral("关闭"), strip);
    row->addWidget(m_reeditClose);

    connect(m_reeditButton, &QPushButton::clicked, this, [this] {
        // The draft is read before the store's copy is cleared; in the other order the pane would
        // receive an empty text.
        const QString offered = m_store.conversation()->reeditDraft();
        m_pane.setDraft(offered);
        m_store.conversation()->setReeditDraft(QString());
        m_pane.setShowReeditBanner(false);
        m_pane.setInputFocused(true);
    });
    connect(m_reeditClose, &QPushButton::clicked, this, [this] {
        // Clearing the stored draft alone would also hide the banner in refresh; the pane flag is
        // reset too so both conditions agree.
        m_store.conversation()->setReeditDraft(QString());
        m_pane.setShowReeditBanner(false);
    });
    return strip;
}

QWidget* ComposerBannersView::buildQuoteBar() {
    auto* strip = new FilledStrip(S::kQuoteFill, this);
    QHBoxLayout* row = stripRow(strip);
    row->addWidget(new AccentBar(strip));
    m_quoteText = secondaryLabel(QString(), strip);
    m_quoteText->setWordWrap(true);
    // Two lines at most; the rest of a long quote is cut off.
    m_quoteText->setMaximumHeight(QFontMetrics(m_quoteText->font()).lineSpacing() *
                                  S::kQuoteMaxLines);
    m_quoteText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(m_quoteText, 1);
    m_quoteClose = closeSymbolButton(QStringLiteral("关闭"), strip);
    row->addWidget(m_quoteClose);
    connect(m_quoteClose, &QPushButton::clicked, this,
            [this] { m_store.conversation()->setPendingQuote(std::nullopt); });
    return strip;
}

void ComposerBannersView::refresh() {
    // The banner needs both the pane flag and a non-empty stored draft; either one alone leaves it
    // hidden.
    m_reedit->setVisible(m_pane.showReeditBanner &&
                         !m_store.conversation()->reeditDraft().isEmpty());
    const std::optional<QuotePayload>& quote = m_store.conversation()->pendingQuote();
    // With no quote the old text stays in the label, unseen because the bar is hidden next.
    if (quote) m_quoteText->setText(quote->previewLine());
    m_quote->setVisible(quote.has_value());
    m_picker->setVisible(m_pane.showAtPicker);
}

void ComposerBannersView::detectAtTrigger(const QString& text) {
    const std::optional<ChatSession> chat = m_store.conversation()->selectedSession();
    // Leaving a group, or having no chat selected, closes any picker still open.
    if (!chat || !chat->isGroup()) {
        m_pane.setShowAtPicker(false);
        return;
    }
    // Only a draft whose last character is "@" opens the picker; typing past it leaves the picker
    // as it was.
    if (text.isEmpty() || !text.endsWith(u'@')) return;
    m_pane.setShowAtPicker(true);
    // The load starts with an empty search and is not awaited here; the loader itself drops
    // answers that arrive after a chat switch.
    [[maybe_unused]] auto task = loadAtCandidates(m_store, m_pane, QString());
}

void ComposerBannersView::insertAt(const AtGroupUser& user) {
    m_store.conversation()->addAtUser(user);
    QString draft = m_pane.draft;
    // The "@" that opened the picker is replaced by the full mention: a draft of "hi @" with nick
    // "Ann" becomes "hi @Ann ". A draft not ending in "@" gets the mention appended as is.
    if (draft.endsWith(u'@')) draft.chop(1);
    draft += QStringLiteral("@") + user.nick + QStringLiteral(" ");
    m_pane.setDraft(draft);
    m_pane.setShowAtPicker(false);
    m_pane.setInputFocused(true);
}

} // namespace kivo
