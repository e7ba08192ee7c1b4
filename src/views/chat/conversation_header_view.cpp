/*
 * Shows the selected chat's title, a mute mark, a busy spinner and call and info buttons across
 * the top of the conversation. refresh rebuilds the title, the mute mark and the call buttons'
 * visibility from the conversation store's selected session. It runs when the selection changes
 * and when a session-list change touches that session. refreshBusy shows the spinner while
 * messages load, an upload runs or a screenshot is captured. applyGlass switches between the glass
 * and plain looks by recolouring the title, redrawing the icons and repainting.
 */
#include "views/chat/conversation_header_view.h"

#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "services/store/session_store.h"
#include "util/plain_name.h"
#include "views/chat/chat_style.h"
#include "views/chat/pane_sheet_opener.h"
#include "views/common/busy_spinner.h"
#include "views/common/glass_preference.h"
#include "views/common/kivo_visual_effect.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace kivo {

using namespace ChatStyle;

namespace {
// Each button carries its symbol name and size as properties, so tintButtons can redraw every icon
// in a new colour without separate bookkeeping.
const char* const kSymbolProperty = "kivoSymbol";
const char* const kSymbolSizeProperty = "kivoSymbolSize";
} // namespace

ConversationHeaderView::ConversationHeaderView(AppState& state, PaneSheetOpener& sheets,
                                               QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_sheets(sheets)
    , m_glass(GlassPreference::enabled()) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kHeaderPadH, kHeaderPadV, kHeaderPadH, kHeaderPadV);
    row->setSpacing(kHeaderSpacing);

    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(kTitleSize);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    row->addWidget(m_title);

    m_mute = new QLabel(this);
    m_mute->setFixedSize(kMuteSize, kMuteSize);
    m_mute->setToolTip(QStringLiteral("消息免打扰"));
    m_mute->setAccessibleName(QStringLiteral("消息免打扰"));
    row->addWidget(m_mute, 0, Qt::AlignVCenter);
    row->addStretch(1);

    m_busy = new BusySpinner(kBusySize, Theme::textSecondary(), this);
    row->addWidget(m_busy, 0, Qt::AlignVCenter);

    m_audio = makeButton(QStringLiteral("phone.fill"), kCallSymbolSize, QStringLiteral("语音通话"));
    connect(m_audio, &QToolButton::clicked, this,
            [this] { m_state.conversation()->startCall(CallType::audio); });
    row->addWidget(m_audio, 0, Qt::AlignVCenter);
    m_video = makeButton(QStringLiteral("video.fill"), kCallSymbolSize, QStringLiteral("视频通话"));
    connect(m_video, &QToolButton::clicked, this,
            [this] { m_state.conversation()->startCall(CallType::video); });
    row->addWidget(m_video, 0, Qt::AlignVCenter);
    m_info = makeButton(QStringLiteral("ellipsis"), kInfoSymbolSize, QStringLiteral("聊天信息"));
    // The info button gets a fixed frame; the call buttons keep their default size.
    m_info->setFixedSize(kInfoFrame, kInfoFrame);
    connect(m_info, &QToolButton::clicked, this, [this] { m_sheets.presentChatInfo(); });
    row->addWidget(m_info, 0, Qt::AlignVCenter);

    connect(state.conversation(), &ConversationStore::selectedSessionIDChanged, this,
            &ConversationHeaderView::refresh);
    SessionListModel* sessions = state.sessions()->list();
    // Resets, inserts and removals always refresh, since any of them can move or remove the
    // selected session's row.
    connect(sessions, &QAbstractItemModel::modelReset, this, &ConversationHeaderView::refresh);
    connect(sessions, &QAbstractItemModel::rowsRemoved, this, &ConversationHeaderView::refresh);
    connect(sessions, &QAbstractItemModel::rowsInserted, this, &ConversationHeaderView::refresh);
    connect(sessions, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                const auto id = m_state.conversation()->selectedSessionID();
                if (!id) return;
                const int row = m_state.sessions()->list()->rowOf(*id);
                // Only a change that spans the selected row refreshes: rows 3 to 5 changing with
                // the selection at row 4 refreshes, while with it at row 7 nothing happens.
                if (row >= topLeft.row() && row <= bottomRight.row()) refresh();
            });
    connect(state.conversation(), &ConversationStore::isLoadingMessagesChanged, this,
            &ConversationHeaderView::refreshBusy);
    connect(state.conversation(), &ConversationStore::isUploadingChanged, this,
            &ConversationHeaderView::refreshBusy);
    connect(state.conversation(), &ConversationStore::isCapturingScreenshotChanged, this,
            &ConversationHeaderView::refreshBusy);
    connect(&GlassPreference::shared(), &GlassPreference::changed, this,
            &ConversationHeaderView::applyGlass);
    // applyGlass runs first so the icons exist and are tinted before the first paint.
    applyGlass(m_glass);
    refresh();
    refreshBusy();
}

QToolButton* ConversationHeaderView::makeButton(const QString& symbol, int size,
                                                const QString& help) {
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setIconSize(QSize(size, size));
    button->setProperty(kSymbolProperty, symbol);
    button->setProperty(kSymbolSizeProperty, size);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

void ConversationHeaderView::tintButtons() {
    const QColor colour = m_glass ? whiteAt(kControlGlass) : Theme::textSecondary();
    for (QToolButton* button : {m_audio, m_video, m_info}) {
        const QString symbol = button->property(kSymbolProperty).toString();
        const int size = button->property(kSymbolSizeProperty).toInt();
        // Icons are pre-tinted pixmaps drawn at the widget's device pixel ratio, which is why a
        // change of look must draw them all again.
        button->setIcon(QIcon(SymbolIcon::pixmap(symbol, size, colour, devicePixelRatioF())));
    }
    m_mute->setPixmap(SymbolIcon::pixmap(QStringLiteral("bell.slash.fill"), kMuteSize,
                                         m_glass ? whiteAt(kMuteGlass) : Theme::textTertiary(),
                                         devicePixelRatioF()));
}

void ConversationHeaderView::applyGlass(bool glass) {
    m_glass = glass;
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, glass ? whiteAt(kTitleGlass) : Theme::text());
    m_title->setPalette(palette);
    tintButtons();
    update();
}

void ConversationHeaderView::refresh() {
    const std::optional<ChatSession> session = m_state.conversation()->selectedSession();
    // With no selected session, the title is empty and the mute mark and call buttons are hidden.
    m_title->setText(session ? oneLineName(session->displayName()) : QString());
    // Only a msgfreeflag of exactly 1 shows the mute mark.
    m_mute->setVisible(session && session->msgfreeflag == 1);
    // A missing chat mode counts as one-to-one.
    const bool calls = session && !session->isGroup();
    m_audio->setVisible(calls);
    m_video->setVisible(calls);
}

void ConversationHeaderView::refreshBusy() {
    // The spinner shows while any one of the three activities runs.
    m_busy->setVisible(m_state.conversation()->isLoadingMessages() ||
                       m_state.conversation()->isUploading() ||
                       m_state.conversation()->isCapturingScreenshot());
}

void ConversationHeaderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_glass) {
        LiquidGlassHeaderBackground::paint(painter, rect());
    } else {
        QColor material = Theme::panel();
        // The plain look is the panel colour at kHeaderMaterial opacity, so content behind the
        // header shows through it.
        material.setAlphaF(float(kHeaderMaterial));
        painter.fillRect(rect(), material);
    }
    QColor line = Theme::separator();
    line.setAlphaF(float(kHeaderLinePlain));
    // The separator is a kHeaderLineHeight strip along the bottom edge, drawn white in the glass
    // look.
    painter.fillRect(QRectF(0, height() - kHeaderLineHeight, width(), kHeaderLineHeight),
                     m_glass ? whiteAt(kHeaderLineGlass) : line);
}

} // namespace kivo
