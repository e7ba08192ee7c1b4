// The composer's media: the thumbnail strip, the toolbar with the emoji
// panel and the two file panels, and the rules of what may be pending.

#include "services/store/app_state.h"
#include "views/chat/emoji/emoji_panel_view.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/moments/moments_style.h"
#include "views/moments/sheets/moment_composer_sheet.h"

#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroFuture>

#include <algorithm>

namespace kivo {

namespace {

namespace C = MomentsStyle::Composer;

// Qt's grey with the given alpha, used for translucent fills.
QColor greyAt(qreal opacity) {
    QColor colour(Qt::gray);
    colour.setAlphaF(float(opacity));
    return colour;
}

QColor blackAt(qreal opacity) {
    QColor colour(Qt::black);
    colour.setAlphaF(float(opacity));
    return colour;
}

// One pending item: its preview filling the tile, or grey with a symbol; a
// play mark on a video; the remove button over the top-right corner.
class ComposerThumb : public QWidget {
public:
    ComposerThumb(const PendingMomentMedia& media, QWidget* parent)
        : QWidget(parent)
        , m_preview(media.preview)
        , m_video(media.isVideo) {
        // The widget is the 72 px tile plus 4 px each way, 76×76. The tile sits at (0,4), so the
        // remove button overhangs the tile's top-right corner by 4 px right and 4 px up.
        setFixedSize(C::kThumbSize + C::kThumbRemoveOffset, C::kThumbSize + C::kThumbRemoveOffset);
        setAccessibleName(m_video ? QStringLiteral("视频") : QStringLiteral("图片"));
        remove = new QToolButton(this);
        remove->setAutoRaise(true);
        remove->setToolTip(QStringLiteral("移除"));
        remove->setAccessibleName(QStringLiteral("移除"));
        remove->setCursor(Qt::PointingHandCursor);
        remove->setIcon(QIcon(removePixmap(devicePixelRatioF())));
        remove->setIconSize(QSize(C::kThumbRemoveSize, C::kThumbRemoveSize));
        remove->setStyleSheet(QStringLiteral("QToolButton{border:none;padding:0;}"));
        remove->setFixedSize(C::kThumbRemoveSize, C::kThumbRemoveSize);
        // This uses width(), so it must come after setFixedSize. Here the button's x is 76 − 18 =
        // 58.
        remove->move(width() - C::kThumbRemoveSize, 0);
    }

    QToolButton* remove = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect tile(0, C::kThumbRemoveOffset, C::kThumbSize, C::kThumbSize);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(tile), C::kThumbCorner, C::kThumbCorner);
        painter.setClipPath(clip);
        const qreal dpr = devicePixelRatioF();
        if (!m_preview.isNull()) {
            // The preview was cropped to the thumb size times the device pixel ratio (144 px for
            // 72 at ratio 2), so it maps one to one onto the tile.
            painter.drawImage(tile, m_preview);
        } else {
            painter.fillRect(tile, greyAt(C::kThumbFillOpacity));
            const QPixmap symbol =
                SymbolIcon::pixmap(m_video ? QStringLiteral("video.fill") : QStringLiteral("photo"),
                                   C::kThumbSymbolSize, Theme::textSecondary(), dpr);
            // Centres the symbol by subtracting half its size from the tile's centre.
            painter.drawPixmap(tile.center() - QPoint(C::kThumbSymbolSize, C::kThumbSymbolSize) / 2,
                               symbol);
        }
        if (m_video) {
            const QPoint at = tile.center() - QPoint(C::kThumbPlaySize, C::kThumbPlaySize) / 2;
            const QPixmap shadow =
                SymbolIcon::pixmap(QStringLiteral("play.circle.fill"), C::kThumbPlaySize + 2,
                                   blackAt(C::kThumbPlayShadowOpacity), dpr);
            // The shadow is 2 px larger and drawn 1 px up and left, so it rings the white mark by
            // 1 px on every side.
            painter.drawPixmap(at - QPoint(1, 1), shadow);
            painter.drawPixmap(at, SymbolIcon::pixmap(QStringLiteral("play.circle.fill"),
                                                      C::kThumbPlaySize, Qt::white, dpr));
        }
    }

private:
    // The white mark on a dark disc.
    static QPixmap removePixmap(qreal dpr) {
        // Sized in device pixels, then given the ratio, so drawing uses logical coordinates at
        // full sharpness.
        QPixmap pixmap(QSize(C::kThumbRemoveSize, C::kThumbRemoveSize) * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(blackAt(C::kThumbRemoveFillOpacity));
        painter.drawEllipse(QRectF(0, 0, C::kThumbRemoveSize, C::kThumbRemoveSize));
        painter.drawPixmap(0, 0,
                           SymbolIcon::pixmap(QStringLiteral("xmark.circle.fill"),
                                              C::kThumbRemoveSize, Qt::white, dpr));
        return pixmap;
    }

    QImage m_preview;
    bool m_video = false;
};

// A toolbar symbol, drawn dimmed while disabled.
QToolButton* toolbarButton(const QString& symbol, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    const qreal dpr = parent->devicePixelRatioF();
    QIcon icon(SymbolIcon::pixmap(symbol, C::kToolSymbolSize, Theme::text(), dpr));
    QColor dim = Theme::text();
    dim.setAlphaF(float(C::kDisabledOpacity));
    // An explicit Disabled pixmap at 0.35 alpha replaces Qt's generated greyed icon when the
    // button is disabled.
    icon.addPixmap(SymbolIcon::pixmap(symbol, C::kToolSymbolSize, dim, dpr), QIcon::Disabled);
    button->setIcon(icon);
    button->setIconSize(QSize(C::kToolSymbolSize, C::kToolSymbolSize));
    return button;
}

QString imageFilter() {
    return QStringLiteral(
        "图片 (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic *.heif *.tif *.tiff)");
}

QString videoFilter() {
    return QStringLiteral(
        "视频 (*.mp4 *.mov *.m4v *.avi *.mkv *.webm *.mpg *.mpeg *.3gp *.wmv *.flv)");
}

// Counts every non-video entry, stickers included, since a sticker's isVideo is false.
int picturesOf(const QList<PendingMomentMedia>& pending) {
    return int(std::count_if(pending.cbegin(), pending.cend(),
                             [](const PendingMomentMedia& media) { return !media.isVideo; }));
}

} // namespace

QWidget* MomentComposerSheet::makeStrip() {
    m_strip = new QScrollArea(this);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // 76 px, the thumb with its overhang, so the remove button is not clipped.
    m_strip->setFixedHeight(C::kThumbSize + C::kThumbRemoveOffset);
    m_strip->setWidgetResizable(true);
    auto* content = new QWidget(m_strip);
    m_stripRow = new QHBoxLayout(content);
    m_stripRow->setContentsMargins(0, 0, 0, 0);
    m_stripRow->setSpacing(C::kThumbSpacing);
    // This trailing stretch keeps the thumbs at the left. It is the one item rebuildStrip keeps,
    // and the thumbs are inserted before it.
    m_stripRow->addStretch(1);
    m_strip->setWidget(content);
    return m_strip;
}

QWidget* MomentComposerSheet::makeToolbar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(C::kToolbarSpacing);
    m_emojiButton = toolbarButton(QStringLiteral("face.smiling"), QStringLiteral("表情"), bar);
    m_imageButton = toolbarButton(QStringLiteral("photo"), QStringLiteral("图片（最多9张）"), bar);
    m_videoButton =
        toolbarButton(QStringLiteral("video"), QStringLiteral("视频（不可与图片同时）"), bar);
    m_statusLabel = new QLabel(bar);
    m_statusLabel->setTextFormat(Qt::PlainText);
    QFont small = m_statusLabel->font();
    small.setPixelSize(C::kStatusSize);
    m_statusLabel->setFont(small);
    QPalette palette = m_statusLabel->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    m_statusLabel->setPalette(palette);
    // One line that gives way to the buttons.
    m_statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_cancel = new QPushButton(QStringLiteral("取消"), bar);
    m_cancel->setAccessibleName(QStringLiteral("取消"));
    m_cancel->setAutoDefault(false);
    m_publish = new QPushButton(QStringLiteral("发布"), bar);
    m_publish->setAutoDefault(false);
    m_publish->setCursor(Qt::PointingHandCursor);
    m_publish->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:6px;"
                       "padding:5px 14px;}QPushButton:disabled{background:%2;}")
            .arg(Theme::primary().name(), Theme::separator().name()));
    row->addWidget(m_emojiButton);
    row->addWidget(m_imageButton);
    row->addWidget(m_videoButton);
    // Stretch 3 against the spacer's 1 gives the status line most of the spare width.
    row->addWidget(m_statusLabel, 3);
    row->addStretch(1);
    row->addWidget(m_cancel);
    row->addWidget(m_publish);

    connect(m_emojiButton, &QToolButton::clicked, this, [this] { setShowEmoji(!showsEmoji()); });
    connect(m_imageButton, &QToolButton::clicked, this, [this] { openFilePanel(false); });
    connect(m_videoButton, &QToolButton::clicked, this, [this] { openFilePanel(true); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The task is discarded and runs on its own.
    connect(m_publish, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = publish(); });
    return bar;
}

QList<QToolButton*> MomentComposerSheet::removeButtons() const {
    QList<QToolButton*> out;
    // dynamic_cast skips the stretch item, whose widget() is null. The order follows the strip,
    // which is the order of m_pending.
    for (int i = 0; i < m_stripRow->count(); ++i)
        if (auto* thumb = dynamic_cast<ComposerThumb*>(m_stripRow->itemAt(i)->widget()))
            out << thumb->remove;
    return out;
}

void MomentComposerSheet::setShowEmoji(bool show) {
    if (show == showsEmoji()) return;
    if (!show) {
        m_emojiFrame->hide();
        // Deletion is deferred because closing can start inside the panel's own callbacks
        // (addSticker and the close callback). The pointers are cleared at once so later calls
        // treat the panel as gone.
        m_emojiFrame->deleteLater();
        m_emojiFrame = nullptr;
        m_emoji = nullptr;
        refresh();
        return;
    }
    // The panel's callbacks hold self, so they do nothing once the sheet is gone.
    QPointer<MomentComposerSheet> self(this);
    m_emojiFrame = new QFrame(this);
    m_emojiFrame->setObjectName(QStringLiteral("composerEmojiFrame"));
    // Alpha 0.06 × 255 = 15.3 rounds to 15 in the rgba border.
    m_emojiFrame->setStyleSheet(
        QStringLiteral("#composerEmojiFrame{border:1px solid rgba(0,0,0,%1);border-radius:%2px;}")
            .arg(qRound(C::kEmojiStrokeOpacity * 255))
            .arg(C::kEmojiCorner));
    auto* frameColumn = new QVBoxLayout(m_emojiFrame);
    frameColumn->setContentsMargins(1, 1, 1, 1);
    m_emoji = new EmojiPanelView(
        *m_state.emotions(),
        [self](const QString& text) {
            if (self) self->insertText(text);
        },
        [self](int, const QString& emotion, int, int) {
            // A refused sticker sets the flag, so the panel's own close callback that follows
            // keeps the panel open. An accepted one has already closed it inside addSticker.
            if (self && !self->addSticker(emotion)) self->m_keepEmojiOpen = true;
        },
        [self] {
            if (!self) return;
            // The panel closes itself after any sticker; a refused one leaves it.
            if (std::exchange(self->m_keepEmojiOpen, false)) return;
            self->setShowEmoji(false);
        },
        nullptr, m_emojiFrame);
    frameColumn->addWidget(m_emoji);
    // Under the strip, above the stretch and the toolbar.
    m_column->insertWidget(m_column->count() - 2, m_emojiFrame, 100);
    m_emojiFrame->show();
    refresh();
}

// Always appends at the end of the text, not at the caret.
void MomentComposerSheet::insertText(const QString& text) {
    QTextCursor end(m_text->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

bool MomentComposerSheet::addSticker(const QString& emotion) {
    // Refused when a video is pending, when 9 entries of any kind are pending, or when the emotion
    // is empty.
    if (hasVideo() || m_pending.size() >= C::kMaxPictures || emotion.isEmpty()) return false;
    m_pending.append(PendingMomentMedia::sticker(emotion));
    rebuildStrip();
    setShowEmoji(false);
    return true;
}

// Ids are new for every pick, so only that entry goes. An unknown id removes nothing but still
// rebuilds the strip.
void MomentComposerSheet::removePending(const QUuid& id) {
    m_pending.removeIf([&id](const PendingMomentMedia& media) { return media.id == id; });
    rebuildStrip();
}

void MomentComposerSheet::openFilePanel(bool video) {
    // While m_filePanel holds a panel, another click opens nothing, so only one panel is open at a
    // time.
    if (m_filePanel) return;
    auto* panel =
        new QFileDialog(this, video ? QStringLiteral("选择视频") : QStringLiteral("选择图片"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    // A video pick takes one file, a picture pick several.
    panel->setFileMode(video ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
    panel->setNameFilter(video ? videoFilter() : imageFilter());
    panel->setWindowModality(Qt::WindowModal);
    QPointer<MomentComposerSheet> self(this);
    connect(panel, &QFileDialog::filesSelected, this, [self, video](const QStringList& files) {
        if (!self) return;
        [[maybe_unused]] auto task =
            video ? self->handleVideoPick(files) : self->handleImagePick(files);
    });
    m_filePanel = panel;
    panel->open();
}

QCoro::Task<> MomentComposerSheet::handleImagePick(QStringList paths) {
    // Example: 7 pictures or stickers pending and 5 files chosen gives mid(0, 2), keeping the
    // first 2. With 9 or more pending, max gives 0 and nothing is read.
    paths = paths.mid(0, std::max(0, C::kMaxPictures - picturesOf(m_pending)));
    if (paths.isEmpty()) co_return;
    QPointer<MomentComposerSheet> self(this);
    // The box is in device pixels: 72 at ratio 2 gives 144.
    const QSize box = QSize(C::kThumbSize, C::kThumbSize) * devicePixelRatioF();
    const QList<PendingMomentMedia> picked = co_await preparePickedMedia(paths, box);
    // The sheet may have closed while the thread pool worked.
    if (!self) co_return;
    for (const PendingMomentMedia& media : picked) {
        // A video or stickers picked meanwhile may have taken the room.
        if (hasVideo() || picturesOf(m_pending) >= C::kMaxPictures) break;
        m_pending.append(media);
    }
    rebuildStrip();
}

// Only the first path is used. A readable video replaces every pending entry, pictures and
// stickers alike. An unreadable one leaves the pending list unchanged.
QCoro::Task<> MomentComposerSheet::handleVideoPick(QStringList paths) {
    if (paths.isEmpty()) co_return;
    QPointer<MomentComposerSheet> self(this);
    const QStringList first{paths.first()};
    // An empty box, since no preview is decoded for a video.
    const QList<PendingMomentMedia> picked = co_await preparePickedMedia(first, QSize(), true);
    if (!self || picked.isEmpty()) co_return;
    m_pending = {picked.first()};
    rebuildStrip();
}

void MomentComposerSheet::rebuildStrip() {
    // Every item but the last, the stretch, is removed. The layout item is deleted now and its
    // widget later.
    while (m_stripRow->count() > 1) {
        // Later: the click that removes an item comes from the thumbnail's own
        // button.
        QLayoutItem* item = m_stripRow->takeAt(0);
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    for (int i = 0; i < m_pending.size(); ++i) {
        auto* thumb = new ComposerThumb(m_pending.at(i), m_strip->widget());
        const QUuid id = m_pending.at(i).id;
        // The handler captures the id, not the index, so it still removes the right entry after
        // earlier entries are gone.
        connect(thumb->remove, &QToolButton::clicked, this, [this, id] { removePending(id); });
        m_stripRow->insertWidget(i, thumb);
    }
    // refresh runs after every change to the pending list, so the rest of the sheet sees the new
    // list.
    refresh();
}

} // namespace kivo
