/*
 * Builds the player sheet's comment column and keeps it in step with a ChannelPlayerState that it
 * holds by reference. The column has a header with the count and a spinner, a scrolling list of
 * comment rows, and an input row. User edits write the draft into the state, and the state's
 * draftChanged copies it back only when it differs, so the two stay equal without a loop. Comment
 * and loading signals rebuild the whole list through renderComments. Busy and draft signals
 * refresh the send button through renderInput.
 */
#include "views/channels/sheets/channel_comment_column.h"

#include "services/store/channels/channel_player_state.h"
#include "views/channels/channels_style.h"
#include "views/common/busy_spinner.h"
#include "views/common/plain_label.h"
#include "views/common/theme.h"
#include "views/official_account/official_account_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivo {

namespace {
namespace P = ChannelsStyle::Player;
namespace W = OfficialAccountWidgets;
} // namespace

ChannelCommentColumn::ChannelCommentColumn(ChannelPlayerState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    // The width is fixed, so resizing the sheet never widens or narrows the column.
    setFixedWidth(P::kColumnWidth);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::bg());
    setPalette(palette);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(P::kColumnPad, P::kColumnPad, P::kColumnPad, P::kColumnPad);
    m_header = makePlainLabel(QString(), P::kCommentText, FontSizeUnit::pixel, QFont::DemiBold,
                              Theme::text(), header);
    headerRow->addWidget(m_header);
    headerRow->addStretch(1);
    m_spinner = new BusySpinner(14, Theme::textSecondary(), header);
    headerRow->addWidget(m_spinner);
    column->addWidget(header);
    column->addWidget(W::divider(this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical bar is always shown. This keeps the text width, and with it the wrapped comment
    // heights, from changing when the list grows past the view.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_rows = new QWidget(scroll);
    m_rows->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(P::kColumnPad, P::kColumnPad, P::kColumnPad, P::kColumnPad);
    m_rowsLayout->setSpacing(P::kCommentSpacing);
    m_empty = makePlainLabel(QStringLiteral("暂无评论"), P::kCommentNick, FontSizeUnit::pixel,
                             QFont::Normal, Theme::textSecondary(), m_rows);
    m_empty->setAlignment(Qt::AlignHCenter);
    // This spacing plus the layout's top margin places the empty label kEmptyTop below the top
    // edge of the rows.
    m_rowsLayout->addSpacing(P::kEmptyTop - P::kColumnPad);
    m_rowsLayout->addWidget(m_empty);
    // The trailing stretch keeps rows packed at the top. renderComments inserts rows just before
    // it, so it must stay the last item.
    m_rowsLayout->addStretch(1);
    scroll->setWidget(m_rows);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    column->addWidget(W::divider(this));

    auto* inputRow = new QWidget(this);
    auto* inputLayout = new QHBoxLayout(inputRow);
    inputLayout->setContentsMargins(P::kInputPad, P::kInputPad, P::kInputPad, P::kInputPad);
    inputLayout->setSpacing(P::kInputSpacing);
    m_input = new QLineEdit(inputRow);
    m_input->setPlaceholderText(QStringLiteral("写评论…"));
    m_input->setAccessibleName(QStringLiteral("写评论…"));
    inputLayout->addWidget(m_input, 1);
    m_send = new QPushButton(QStringLiteral("发送"), inputRow);
    // Auto-default is off so the dialog does not adopt this button as a default that Return would
    // also press.
    m_send->setAutoDefault(false);
    m_send->setAccessibleName(QStringLiteral("发送"));
    inputLayout->addWidget(m_send);
    column->addWidget(inputRow);

    // textEdited fires only for user edits and not for setText, so the draftChanged handler
    // writing text back does not echo into setDraft.
    connect(m_input, &QLineEdit::textEdited, &m_state, &ChannelPlayerState::setDraft);
    connect(m_input, &QLineEdit::returnPressed, this, &ChannelCommentColumn::send);
    connect(m_send, &QPushButton::clicked, this, &ChannelCommentColumn::send);
    connect(&m_state, &ChannelPlayerState::draftChanged, this, [this] {
        // Comparing first avoids resetting the text, and moving the cursor, when the change came
        // from this input.
        if (m_input->text() != m_state.draft()) m_input->setText(m_state.draft());
        renderInput();
    });
    connect(&m_state, &ChannelPlayerState::commentBusyChanged, this,
            &ChannelCommentColumn::renderInput);
    connect(&m_state, &ChannelPlayerState::commentsChanged, this,
            &ChannelCommentColumn::renderComments);
    connect(&m_state, &ChannelPlayerState::commentsLoadingChanged, this,
            &ChannelCommentColumn::renderComments);
    // Both renders run once here so the column matches the state before any signal arrives.
    renderComments();
    renderInput();
}

void ChannelCommentColumn::send() {
    // The returned task is not awaited. The outcome reaches the column only through the state's
    // signals connected above.
    [[maybe_unused]] auto task = m_state.sendComment();
}

void ChannelCommentColumn::renderInput() {
    m_send->setEnabled(m_state.canSend());
}

void ChannelCommentColumn::renderComments() {
    const QList<MomentComment>& comments = m_state.comments();
    m_header->setText(QStringLiteral("评论 ") + QString::number(comments.size()));
    m_spinner->setVisible(m_state.commentsLoading());
    // The empty label waits until loading ends, so an empty list during the first load shows only
    // the spinner.
    m_empty->setVisible(comments.isEmpty() && !m_state.commentsLoading());
    // At most one page: the rows are rebuilt whole when it changes.
    for (QWidget* row :
         m_rows->findChildren<QWidget*>(QStringLiteral("commentRow"), Qt::FindDirectChildrenOnly))
        delete row;
    // With the old rows deleted, the layout holds the spacing, the empty label and the stretch.
    // insertAt is then 2, and new rows follow the empty label.
    const int insertAt = m_rowsLayout->count() - 1; // before the stretch
    // Each insert goes one slot further, so rows keep the order of comments().
    int offset = 0;
    for (const MomentComment& comment : comments) {
        auto* row = new QWidget(m_rows);
        row->setObjectName(QStringLiteral("commentRow"));
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(3);
        // A missing or empty nick is shown as "用户". The accessible name below uses the raw nick,
        // which may be empty.
        const QString nick = comment.nick.value_or(QString());
        lines->addWidget(makePlainLabel(nick.isEmpty() ? QStringLiteral("用户") : nick,
                                        P::kCommentNick, FontSizeUnit::pixel, QFont::DemiBold,
                                        Theme::primaryDark(), row));
        auto* text = makePlainLabel(comment.text.value_or(QString()), P::kCommentText,
                                    FontSizeUnit::pixel, QFont::Normal, Theme::text(), row);
        text->setWordWrap(true);
        lines->addWidget(text);
        // The time label is added only for a present, non-empty time. Such rows come out of
        // rowTexts as "nick|text" with no third part.
        if (comment.createTime && !comment.createTime->isEmpty())
            lines->addWidget(makePlainLabel(*comment.createTime, P::kCommentTime,
                                            FontSizeUnit::pixel, QFont::Normal,
                                            Theme::textTertiary(), row));
        row->setAccessibleName(nick + u' ' + comment.text.value_or(QString()));
        m_rowsLayout->insertWidget(insertAt + offset++, row);
    }
}

// Labels are gathered in creation order, which is nick, text, then time, and joined with '|' for
// each row.
QStringList ChannelCommentColumn::rowTexts() const {
    QStringList texts;
    for (QWidget* row :
         m_rows->findChildren<QWidget*>(QStringLiteral("commentRow"), Qt::FindDirectChildrenOnly)) {
        QStringList parts;
        for (QLabel* label : row->findChildren<QLabel*>())
            parts << label->text();
        texts << parts.join(u'|');
    }
    return texts;
}

} // namespace kivo
