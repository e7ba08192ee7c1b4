/*
 * A comment editor for one moment, stacked in one column: a reply banner, a strip of pending
 * pictures, an optional emoji panel, and a row with emoji and picture buttons, the text field and
 * the send button. Every state change ends in refresh, which updates labels, visibility and
 * whether Send is enabled, and emits heightChanged when the preferred height moves. Pictures come
 * from a file dialog through addFiles or from stickers picked in the panel, are capped at
 * kMaxPending and are shown by rebuildStrip. sendComment uploads local files one at a time, then
 * posts the comment through the feed store, clearing the inputs only on success.
 */
#include "views/moments/moment_comment_box.h"

#include "services/store/account_store.h"
#include "services/store/feed_store.h"
#include "util/api_error.h"
#include "util/file_read_check.h"
#include "views/chat/emoji/emoji_panel_view.h"
#include "views/common/common_style.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/moments/moments_style.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroFuture>

#include <algorithm>

namespace kivo {

namespace {

namespace S = MomentsStyle;

// One picture waiting to be sent: its preview, or grey, with the remove
// button in its top-right corner.
class PendingCommentThumb : public QWidget {
public:
    // The thumbnail keeps its own copy of the preview. Its remove button is public so the box can
    // connect it and pendingRemoveButtons can list it.
    PendingCommentThumb(const PendingMomentMedia& media, QWidget* parent)
        : QWidget(parent)
        , m_preview(media.preview) {
        setFixedSize(S::kPendingSize, S::kPendingSize);
        remove = new QToolButton(this);
        remove->setAutoRaise(true);
        remove->setToolTip(QStringLiteral("移除"));
        remove->setAccessibleName(QStringLiteral("移除"));
        remove->setCursor(Qt::PointingHandCursor);
        remove->setIcon(
            QIcon(SymbolIcon::pixmap(QStringLiteral("xmark.circle.fill"), S::kPendingRemoveSize,
                                     CommonStyle::blackAt(0.5), devicePixelRatioF())));
        remove->setIconSize(QSize(S::kPendingRemoveSize, S::kPendingRemoveSize));
        remove->setStyleSheet(QStringLiteral("QToolButton{border:none;padding:0;}"));
        remove->setFixedSize(S::kPendingRemoveSize + 2, S::kPendingRemoveSize + 2);
        // The button is pinned to the top-right corner, which relies on the fixed size being set
        // first.
        remove->move(width() - remove->width(), 0);
    }

    QToolButton* remove = nullptr;

protected:
    // Draws the preview stretched over the rounded square, or a grey fill when there is no
    // preview.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), S::kPendingCorner, S::kPendingCorner);
        painter.setClipPath(clip);
        if (!m_preview.isNull())
            painter.drawImage(rect(), m_preview);
        else
            painter.fillRect(rect(), CommonStyle::blackAt(S::kPendingFillOpacity));
    }

private:
    QImage m_preview;
};

// Makes an auto-raised button with an 18-pixel symbol, rendered at the parent's pixel ratio; the
// tooltip doubles as its accessible name.
QToolButton* symbolButton(const QString& symbol, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(
        QIcon(SymbolIcon::pixmap(symbol, 18, Theme::textSecondary(), parent->devicePixelRatioF())));
    button->setIconSize(QSize(18, 18));
    return button;
}

} // namespace

MomentCommentBox::MomentCommentBox(qint64 momentId, FeedStore& feeds, AccountStore& account,
                                   EmotionStore& emotions, QWidget* parent)
    : QWidget(parent)
    , m_momentId(momentId)
    , m_feeds(feeds)
    , m_account(account)
    , m_emotions(emotions) {
    setObjectName(QStringLiteral("momentCommentBox"));
    // Column order matters: setShowEmoji inserts the panel at index 2, between the pending strip
    // and the input row.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(S::kSectionSpacing);

    m_replyBanner = new QWidget(this);
    auto* bannerRow = new QHBoxLayout(m_replyBanner);
    bannerRow->setContentsMargins(0, 0, 0, 0);
    m_replyLabel = new QLabel(m_replyBanner);
    m_replyLabel->setTextFormat(Qt::PlainText);
    QFont small = font();
    small.setPixelSize(S::kBannerTextSize);
    m_replyLabel->setFont(small);
    m_replyLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::primary().name()));
    m_replyCancel = new QPushButton(QStringLiteral("取消"), m_replyBanner);
    m_replyCancel->setFlat(true);
    m_replyCancel->setFont(small);
    m_replyCancel->setCursor(Qt::PointingHandCursor);
    m_replyCancel->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;padding:0;}")
                                     .arg(Theme::textSecondary().name()));
    bannerRow->addWidget(m_replyLabel);
    bannerRow->addStretch(1);
    bannerRow->addWidget(m_replyCancel);
    // Cancel clears the reply target, and refresh then hides the banner.
    connect(m_replyCancel, &QPushButton::clicked, this, [this] { setReplyTarget(std::nullopt); });
    m_column->addWidget(m_replyBanner);

    // The strip scrolls sideways with its bars hidden and is one thumbnail tall. Its row ends in a
    // stretch that rebuildStrip keeps as the last item.
    auto* stripScroll = new QScrollArea(this);
    stripScroll->setFrameShape(QFrame::NoFrame);
    stripScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll->setFixedHeight(S::kPendingSize);
    stripScroll->setWidgetResizable(true);
    auto* stripContent = new QWidget(stripScroll);
    m_stripRow = new QHBoxLayout(stripContent);
    m_stripRow->setContentsMargins(0, 0, 0, 0);
    m_stripRow->setSpacing(S::kPendingSpacing);
    m_stripRow->addStretch(1);
    stripScroll->setWidget(stripContent);
    m_strip = stripScroll;
    m_column->addWidget(m_strip);

    auto* input = new QWidget(this);
    auto* inputRow = new QHBoxLayout(input);
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->setSpacing(S::kInputSpacing);
    m_emojiButton = symbolButton(QStringLiteral("face.smiling"), QStringLiteral("表情"), input);
    m_pictureButton = symbolButton(QStringLiteral("photo"), QStringLiteral("图片"), input);
    m_field = new QLineEdit(input);
    m_field->setAccessibleName(QStringLiteral("评论"));
    m_send = new QPushButton(QStringLiteral("发送"), input);
    // Send is neither default nor auto-default, so pressing Return does not click it.
    m_send->setDefault(false);
    m_send->setAutoDefault(false);
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:5px;"
                       "padding:4px 12px;}QPushButton:disabled{background:%2;}")
            .arg(Theme::primary().name(), Theme::separator().name()));
    inputRow->addWidget(m_emojiButton);
    inputRow->addWidget(m_pictureButton);
    inputRow->addWidget(m_field, 1);
    inputRow->addWidget(m_send);
    m_column->addWidget(input);

    connect(m_emojiButton, &QToolButton::clicked, this, [this] { setShowEmoji(!showsEmoji()); });
    connect(m_pictureButton, &QToolButton::clicked, this, &MomentCommentBox::pickFiles);
    // Every edit re-runs refresh, so Send turns on as soon as there is non-blank text.
    connect(m_field, &QLineEdit::textChanged, this, &MomentCommentBox::refresh);
    // Return ends the edit; it does not send.
    connect(m_send, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = sendComment(); });
    // Brings placeholder, visibility and the send button in line with the empty starting state.
    refresh();
}

MomentCommentBox::~MomentCommentBox() = default;

QString MomentCommentBox::draft() const {
    return m_field->text();
}

void MomentCommentBox::setDraft(const QString& text) {
    m_field->setText(text);
}

// Passing nullopt leaves reply mode. sendComment reads the target's uid and nick when it posts.
void MomentCommentBox::setReplyTarget(std::optional<MomentComment> comment) {
    m_replyTarget = std::move(comment);
    refresh();
}

// Closing hides the panel and deletes it later, since the panel's own close callback calls this.
// Opening builds a new panel whose callbacks hold a QPointer to the box, so they do nothing once
// the box is gone.
void MomentCommentBox::setShowEmoji(bool show) {
    if (show == showsEmoji()) return;
    if (!show) {
        m_emoji->hide();
        m_emoji->deleteLater();
        m_emoji = nullptr;
        refresh();
        return;
    }
    QPointer<MomentCommentBox> self(this);
    m_emoji = new EmojiPanelView(
        m_emotions,
        [self](const QString& text) {
            if (self) self->m_field->setText(self->m_field->text() + text);
        },
        [self](int, const QString& emotion, int, int) {
            // On success, addSticker closes the panel itself. When the sticker is refused (empty,
            // or the strip is full), m_keepEmojiOpen makes the next close request leave the panel
            // open.
            if (self && !self->addSticker(emotion)) self->m_keepEmojiOpen = true;
        },
        [self] {
            if (!self) return;
            // std::exchange reads and clears the flag in one step, so only one close request is
            // skipped.
            if (std::exchange(self->m_keepEmojiOpen, false)) return;
            self->setShowEmoji(false);
        },
        nullptr, this);
    m_emoji->setFixedHeight(S::kEmojiPanelHeight);
    m_column->insertWidget(2, m_emoji);
    m_emoji->show();
    refresh();
}

// Collects the thumbnails' remove buttons; the trailing stretch has no widget, so the cast skips
// it.
QList<QToolButton*> MomentCommentBox::pendingRemoveButtons() const {
    QList<QToolButton*> out;
    for (int i = 0; i < m_stripRow->count(); ++i)
        if (auto* thumb = dynamic_cast<PendingCommentThumb*>(m_stripRow->itemAt(i)->widget()))
            out << thumb->remove;
    return out;
}

// Opens a window-modal dialog without blocking; it deletes itself on close. Its selection reaches
// addFiles only if the box still exists.
void MomentCommentBox::pickFiles() {
    QPointer<MomentCommentBox> self(this);
    auto* dialog = new QFileDialog(window(), QStringLiteral("选择图片"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic)"));
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::filesSelected, this, [self](const QStringList& files) {
        if (self) [[maybe_unused]]
            auto task = self->addFiles(files);
    });
    dialog->open();
}

// Keeps only as many paths as there are free slots; with a cap of 9 and 7 pending, only the first
// 2 of 5 picked files are kept. Previews are prepared at the thumbnail size in device pixels. If
// the box is gone when they arrive, nothing is touched.
QCoro::Task<> MomentCommentBox::addFiles(QStringList paths) {
    const int room = std::max(0, S::kMaxPending - int(m_pending.size()));
    paths = paths.mid(0, room);
    if (paths.isEmpty()) co_return;
    QPointer<MomentCommentBox> self(this);
    const qreal dpr = devicePixelRatioF();
    const QSize box = QSize(S::kPendingSize, S::kPendingSize) * dpr;
    const QList<PendingMomentMedia> picked = co_await preparePickedMedia(paths, box);
    if (!self) co_return;
    for (const PendingMomentMedia& media : picked) {
        // Pictures picked meanwhile may have used up the room.
        if (m_pending.size() >= S::kMaxPending) break;
        m_pending.append(media);
    }
    rebuildStrip();
}

// Fails for an empty emotion or a full strip, leaving the panel open. On success, the sticker
// becomes pending and the panel closes.
bool MomentCommentBox::addSticker(const QString& emotion) {
    if (emotion.isEmpty() || m_pending.size() >= S::kMaxPending) return false;
    m_pending.append(PendingMomentMedia::sticker(emotion));
    rebuildStrip();
    setShowEmoji(false);
    return true;
}

// Removal matches on the media's id rather than its position, so each button still maps to its own
// picture after others are removed.
void MomentCommentBox::removePending(const QUuid& id) {
    m_pending.removeIf([&id](const PendingMomentMedia& media) { return media.id == id; });
    rebuildStrip();
}

// Deletes every thumbnail but keeps the last item, the stretch. It then inserts one thumbnail per
// pending item ahead of the stretch, in order, and each remove button captures its item's id.
void MomentCommentBox::rebuildStrip() {
    while (m_stripRow->count() > 1) {
        QLayoutItem* item = m_stripRow->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < m_pending.size(); ++i) {
        auto* thumb = new PendingCommentThumb(m_pending.at(i), m_strip);
        const QUuid id = m_pending.at(i).id;
        connect(thumb->remove, &QToolButton::clicked, this, [this, id] { removePending(id); });
        m_stripRow->insertWidget(i, thumb);
    }
    refresh();
}

// Send is enabled only when no send is running and there is non-blank text or a pending picture.
// While sending, it reads "…" but keeps its accessible name.
void MomentCommentBox::refresh() {
    if (m_replyTarget) {
        m_replyLabel->setText(QStringLiteral("回复 ") +
                              m_replyTarget->nick.value_or(QStringLiteral("用户")));
        m_field->setPlaceholderText(QStringLiteral("回复…"));
    } else {
        m_field->setPlaceholderText(QStringLiteral("写评论…"));
    }
    m_replyBanner->setVisible(m_replyTarget.has_value());
    m_strip->setVisible(!m_pending.isEmpty());
    m_send->setText(m_commenting ? QStringLiteral("…") : QStringLiteral("发送"));
    m_send->setAccessibleName(QStringLiteral("发送"));
    const bool sendable =
        !m_commenting && (!m_field->text().trimmed().isEmpty() || !m_pending.isEmpty());
    // Disabled, the button would hand the keyboard on out of the box; it
    // waits in the field instead.
    if (!sendable && m_send->hasFocus()) m_field->setFocus(Qt::OtherFocusReason);
    m_send->setEnabled(sendable);
    // heightChanged fires only when sizeHint's height differs from the last height reported.
    const int height = sizeHint().height();
    if (height != m_lastHeight) {
        m_lastHeight = height;
        Q_EMIT heightChanged();
    }
}

// Does nothing when there is nothing to send or a send is already running. The pending list is
// copied, so the loop walks a fixed snapshot. Items already uploaded pass their remote path, local
// files are checked and uploaded in order, and items with neither are skipped. The first failure
// is reported through the account store, ends the send and keeps every input.
QCoro::Task<> MomentCommentBox::sendComment() {
    const QString text = m_field->text().trimmed();
    if ((text.isEmpty() && m_pending.isEmpty()) || m_commenting) co_return;
    QPointer<MomentCommentBox> self(this);
    m_commenting = true;
    refresh();
    const QList<PendingMomentMedia> sending = m_pending;
    QStringList images;
    for (const PendingMomentMedia& media : sending) {
        if (media.remotePath) {
            images.append(*media.remotePath);
            continue;
        }
        if (!media.fileURL) continue;
        // Checked off the GUI thread, then streamed from the disk.
        const QString problem = co_await checkFileReadable(*media.fileURL);
        // The box may be destroyed during any await; the QPointer check stops the coroutine before
        // it touches members.
        if (!self) co_return;
        QString failure = problem;
        QString url;
        if (failure.isEmpty()) {
            try {
                url = co_await m_feeds.uploadMomentFile(*media.fileURL);
            } catch (const std::exception& error) {
                failure = errorText(error);
            }
            if (!self) co_return;
        }
        if (!failure.isEmpty()) {
            m_account.setErrorMessage(failure);
            m_commenting = false;
            refresh();
            co_return;
        }
        images.append(url);
    }
    // Without a reply target, both reply fields are sent as absent.
    std::optional<qint64> replyUid;
    std::optional<QString> replyNick;
    if (m_replyTarget) {
        replyUid = m_replyTarget->uid;
        replyNick = m_replyTarget->nick;
    }
    const bool sent = co_await m_feeds.commentMoment(m_momentId, text, images, replyUid, replyNick);
    if (!self) co_return;
    m_commenting = false;
    // A comment the server refused keeps everything for another try.
    if (sent) {
        m_field->clear();
        m_pending.clear();
        m_replyTarget.reset();
        // rebuildStrip empties the strip and refreshes; the refresh after it also updates the
        // refused case.
        rebuildStrip();
    }
    refresh();
}

} // namespace kivo
