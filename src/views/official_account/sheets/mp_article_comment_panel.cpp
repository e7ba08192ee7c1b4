/*
 * Builds the comments dialog for one article around an MpCommentsState that the store makes from
 * the article id and the optional reader state. Below the header, a three-page stack shows a
 * spinner, the comment list or an empty hint, and a composer at the bottom holds the field and the
 * send button. Edits in the field become the state's draft, Enter or the send button posts it, and
 * each state change (draft, loading, sending, count) runs render, which retitles, picks the page
 * and updates the send button. Comments load on each show the application makes.
 */
#include "views/official_account/sheets/mp_article_comment_panel.h"

#include "services/store/official_accounts/mp_comments_state.h"
#include "services/store/official_accounts_store.h"
#include "views/common/busy_spinner.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/official_account/delegates/mp_comment_row_delegate.h"
#include "views/official_account/mp_row_list_view.h"
#include "views/official_account/official_account_style.h"
#include "views/official_account/official_account_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {
namespace StyleComments = OfficialAccountStyle::Comments;
namespace W = OfficialAccountWidgets;
} // namespace

MpArticleCommentPanel::MpArticleCommentPanel(OfficialAccountsStore& store, qint64 articleId,
                                             MpArticleState* reader, QWidget* parent)
    : QDialog(parent)
    , m_state(store.makeComments(articleId, reader, this)) {
    setWindowTitle(QStringLiteral("评论"));
    setMinimumSize(OfficialAccountStyle::Reader::kCommentsMinW,
                   OfficialAccountStyle::Reader::kCommentsMinH);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The title starts empty; render writes "评论 N" from the state.
    const W::SheetHeader header = W::sheetHeader(QString(), this);
    m_title = header.title;
    m_close = header.close;
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    root->addWidget(header.row);
    root->addWidget(W::divider(this));

    m_pages = new QStackedWidget(this);
    auto* loading = new QWidget(m_pages);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(
        new BusySpinner(OfficialAccountStyle::Hub::kLargeSpinner, Theme::textSecondary(), loading),
        0, Qt::AlignCenter);
    m_list = new MpRowListView(m_pages);
    m_list->setAccessibleName(QStringLiteral("评论"));
    m_list->setRowDelegate(new MpCommentRowDelegate(m_list));
    m_list->setPadding(StyleComments::kListPadV, StyleComments::kListPadV, 0);
    m_list->setRowSpacing(StyleComments::kRowSpacing);
    m_list->setModel(m_state->comments());
    auto* empty = new QWidget(m_pages);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setSpacing(StyleComments::kEmptySpacing);
    emptyLayout->addStretch(1);
    auto* symbol = new QLabel(empty);
    symbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("bubble.left"), StyleComments::kEmptySymbol,
                                         Theme::textTertiary(), devicePixelRatioF()));
    emptyLayout->addWidget(symbol, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(makePlainLabel(QStringLiteral("暂无评论，来说两句吧"),
                                          StyleComments::kEmptyText, FontSizeUnit::pixel,
                                          QFont::Normal, Theme::textSecondary(), empty),
                           0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    // Pages are added as loading, list, empty, matching Page's values 0, 1 and 2, which render and
    // page() cast to and from.
    m_pages->addWidget(loading);
    m_pages->addWidget(m_list);
    m_pages->addWidget(empty);
    root->addWidget(m_pages, 1);
    root->addWidget(W::divider(this));

    auto* composer = new QHBoxLayout;
    composer->setContentsMargins(StyleComments::kComposerPad, StyleComments::kComposerPad,
                                 StyleComments::kComposerPad, StyleComments::kComposerPad);
    composer->setSpacing(StyleComments::kComposerSpacing);
    m_input = new QLineEdit(this);
    m_input->setPlaceholderText(QStringLiteral("写评论…"));
    m_input->setAccessibleName(QStringLiteral("写评论"));
    m_send = new QPushButton(QStringLiteral("发送"), this);
    // Keeps Enter in the field from also clicking send through the dialog's default-button
    // handling; returnPressed already sends, so one key press would send twice.
    m_send->setAutoDefault(false);
    composer->addWidget(m_input, 1);
    composer->addWidget(m_send);
    root->addLayout(composer);

    // textEdited fires only for user edits, not for setText, so writing the state's draft back
    // into the field does not loop into setDraft.
    connect(m_input, &QLineEdit::textEdited, m_state, &MpCommentsState::setDraft);
    connect(m_input, &QLineEdit::returnPressed, this,
            [this] { [[maybe_unused]] auto task = m_state->sendComment(); });
    connect(m_send, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = m_state->sendComment(); });
    connect(m_state, &MpCommentsState::draftChanged, this, [this] {
        // The field is rewritten only when it differs, so typing does not reset the cursor, while
        // a draft the state changes itself, such as an empty one, reaches the field.
        if (m_input->text() != m_state->draft()) m_input->setText(m_state->draft());
        render();
    });
    // All three signals have the same signature, so one loop connects each of them to render.
    for (auto signal : {&MpCommentsState::loadingChanged, &MpCommentsState::sendingChanged,
                        &MpCommentsState::countChanged})
        connect(m_state, signal, this, &MpArticleCommentPanel::render);
    render();
}

void MpArticleCommentPanel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    // Spontaneous shows from the window system are skipped, so each show made by the application
    // loads the comments again.
    [[maybe_unused]] auto task = m_state->loadComments();
}

MpArticleCommentPanel::Page MpArticleCommentPanel::page() const {
    return Page(m_pages->currentIndex());
}

void MpArticleCommentPanel::render() {
    m_title->setText(QStringLiteral("评论 ") + QString::number(m_state->titleCount()));
    // Loaded comments take priority even while loading; the spinner shows only when the list is
    // empty and loading.
    if (!m_state->comments()->isEmpty())
        m_pages->setCurrentIndex(int(Page::comments));
    else if (m_state->loading())
        m_pages->setCurrentIndex(int(Page::loading));
    else
        m_pages->setCurrentIndex(int(Page::empty));
    // While sending, the visible text becomes "…", but the accessible name stays "发送" so assistive
    // tools still announce the action.
    m_send->setText(m_state->sending() ? QStringLiteral("…") : QStringLiteral("发送"));
    m_send->setAccessibleName(QStringLiteral("发送"));
    m_send->setEnabled(m_state->canSend());
}

} // namespace kivo
