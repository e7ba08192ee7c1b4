/*
 * Builds the composer dialog and keeps its widgets in step with its state. The constructor stacks
 * the rows top to bottom; each make* call creates widgets and stores them in members. refresh then
 * turns the member state into button texts, enabled states, row visibility and the fixed sheet
 * size: the visibility rule, the chosen uids, the pending media, the busy flags and the status.
 * setVisType, setStatus, text edits and picker changes all end in refresh. The friend pickers
 * write straight into the sheet's uid sets and report through selectionChanged.
 */
#include "views/moments/sheets/moment_composer_sheet.h"

#include "services/store/app_state.h"
#include "services/store/contacts_store.h"
#include "services/store/lists/friend_list_model.h"
#include "views/common/combo_box_name.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/moments/moments_style.h"
#include "views/moments/sheets/moment_friend_picker_sheet.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

namespace C = MomentsStyle::Composer;

// A borderless button in the accent colour with a symbol before its text.
QPushButton* accentRowButton(const QString& symbol, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(C::kRowTextSize);
    button->setFont(font);
    // The normal icon is drawn in the accent colour. A separate tertiary-coloured pixmap is
    // registered for the disabled state, so a disabled button, such as the assistant button while
    // it runs, shows a dimmed symbol to match the disabled text colour in the style sheet.
    QIcon icon(SymbolIcon::pixmap(symbol, C::kRowSymbolSize, Theme::primary(),
                                  parent->devicePixelRatioF()));
    QPixmap dim(SymbolIcon::pixmap(symbol, C::kRowSymbolSize, Theme::textTertiary(),
                                   parent->devicePixelRatioF()));
    icon.addPixmap(dim, QIcon::Disabled);
    button->setIcon(icon);
    button->setIconSize(QSize(C::kRowSymbolSize, C::kRowSymbolSize));
    button->setStyleSheet(
        QStringLiteral("QPushButton{color:%1;border:none;padding:0;text-align:left;}"
                       "QPushButton:disabled{color:%2;}")
            .arg(Theme::primary().name(), Theme::textTertiary().name()));
    return button;
}

// For example, a count of 3 with prefix "已选 " gives "已选 3 人". A count of zero or less gives the
// `none` text unchanged.
QString friendsButtonText(int count, const QString& prefix, const QString& none) {
    return count > 0 ? prefix + QString::number(count) + QStringLiteral(" 人") : none;
}

} // namespace

MomentComposerSheet::MomentComposerSheet(AppState& state, QWidget* parent)
    : QDialog(parent)
    , m_state(state) {
    setObjectName(QStringLiteral("momentComposer"));
    setWindowTitle(QStringLiteral("发布动态"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(C::kInset, C::kInset, C::kInset, C::kInset);
    m_column->setSpacing(C::kSpacing);

    auto* title = new QLabel(QStringLiteral("发布动态"), this);
    title->setTextFormat(Qt::PlainText);
    QFont headline = title->font();
    headline.setPixelSize(C::kTitleSize);
    headline.setWeight(QFont::DemiBold);
    title->setFont(headline);
    m_column->addWidget(title);

    m_text = new QPlainTextEdit(this);
    m_text->setAccessibleName(QStringLiteral("动态内容"));
    m_text->setMinimumHeight(C::kTextMinHeight);
    m_text->setMaximumHeight(C::kTextMaxHeight);
    m_text->setTabChangesFocus(true);
    m_text->setFrameShape(QFrame::NoFrame);
    QColor fill(Qt::gray);
    // The fill is a translucent grey. Its channels, including the alpha set from the opacity
    // constant, are written into the style sheet's rgba().
    fill.setAlphaF(float(C::kTextFillOpacity));
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit{background:rgba(%1,%2,%3,%4);"
                                         "border-radius:%5px;padding:%6px;}")
                              .arg(fill.red())
                              .arg(fill.green())
                              .arg(fill.blue())
                              .arg(fill.alpha())
                              .arg(C::kTextCorner)
                              .arg(C::kTextInset));
    m_column->addWidget(m_text);
    m_column->addWidget(makeVisibilityRow());
    // m_visRow only exists once makeVisibilityRow has run, so it must be added after that call. It
    // sits as its own row under the visibility box.
    m_column->addWidget(m_visRow);
    m_column->addWidget(makeMentionRow());
    m_column->addWidget(makeStrip());
    m_column->addStretch(1);
    m_column->addWidget(makeToolbar());

    // refresh reads widgets made by every make* call above, so it can only be wired, and first
    // run, after all of them exist. Each edit re-checks whether the draft is blank for the publish
    // button.
    connect(m_text, &QPlainTextEdit::textChanged, this, &MomentComposerSheet::refresh);
    rebuildStrip();
}

MomentComposerSheet::~MomentComposerSheet() {
    // The pickers write into this sheet's sets: they go first.
    delete m_visPicker.data();
    delete m_atPicker.data();
}

QWidget* MomentComposerSheet::makeVisibilityRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(C::kRowSpacing);
    m_visibility = new QComboBox(row);
    m_visibility->setAccessibleName(QStringLiteral("可见范围"));
    m_visibility->setToolTip(QStringLiteral("可见范围"));
    nameComboBox(*m_visibility);
    m_visibility->addItems({QStringLiteral("公开"), QStringLiteral("仅自己"),
                            QStringLiteral("部分可见"), QStringLiteral("不给谁看")});
    m_visibility->setFixedWidth(C::kVisibilityWidth);
    m_location = new QLineEdit(row);
    m_location->setPlaceholderText(QStringLiteral("所在位置（可选）"));
    m_location->setAccessibleName(QStringLiteral("所在位置（可选）"));
    layout->addWidget(m_visibility);
    layout->addWidget(m_location, 1);
    // The items were added in the enum's order, so the combo index is the Visibility value itself.
    connect(m_visibility, &QComboBox::currentIndexChanged, this,
            [this](int index) { setVisType(index); });

    m_visRow = new QWidget(this);
    auto* friends = new QHBoxLayout(m_visRow);
    friends->setContentsMargins(0, 0, 0, 0);
    m_visFriends = accentRowButton(QStringLiteral("person.2"), m_visRow);
    friends->addWidget(m_visFriends);
    friends->addStretch(1);
    connect(m_visFriends, &QPushButton::clicked, this, &MomentComposerSheet::openVisibilityPicker);
    return row;
}

QWidget* MomentComposerSheet::makeMentionRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(C::kRowSpacing);
    m_mention = accentRowButton(QStringLiteral("at"), row);
    m_ai = accentRowButton(QStringLiteral("sparkles"), row);
    layout->addWidget(m_mention);
    layout->addWidget(m_ai);
    layout->addStretch(1);
    connect(m_mention, &QPushButton::clicked, this, &MomentComposerSheet::openMentionPicker);
    connect(m_ai, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = runAIAssist(); });
    return row;
}

QString MomentComposerSheet::draft() const {
    return m_text->toPlainText();
}

void MomentComposerSheet::setDraft(const QString& text) {
    m_text->setPlainText(text);
}

QString MomentComposerSheet::location() const {
    return m_location->text();
}

void MomentComposerSheet::setLocation(const QString& text) {
    m_location->setText(text);
}

void MomentComposerSheet::setVisType(int visType) {
    // Values outside everyone..notThese are ignored, leaving the rule and the combo unchanged.
    if (visType < everyone || visType > notThese) return;
    m_visType = visType;
    if (visType != onlyThese && visType != notThese) m_selectedVisUids.clear();
    // When called from the combo's own signal, the index already matches. The guard keeps a
    // programmatic change from setting the combo again.
    if (m_visibility->currentIndex() != visType) m_visibility->setCurrentIndex(visType);
    refresh();
}

bool MomentComposerSheet::hasVideo() const {
    return std::any_of(m_pending.cbegin(), m_pending.cend(),
                       [](const PendingMomentMedia& media) { return media.isVideo; });
}

// canPublish mirrors publish's early return: a blank trimmed draft with no media. It also requires
// at least one chosen friend for the onlyThese and notThese rules. For example, notThese with an
// empty set gives false.
bool MomentComposerSheet::canPublish() const {
    if (m_publishing) return false;
    if (draft().trimmed().isEmpty() && m_pending.isEmpty()) return false;
    if ((m_visType == onlyThese || m_visType == notThese) && m_selectedVisUids.isEmpty())
        return false;
    return true;
}

// The heights are checked in priority order. An open emoji panel wins. Otherwise, a friends rule
// or any mention gets the taller size for the extra row.
int MomentComposerSheet::sheetHeight() const {
    if (showsEmoji()) return C::kHeightWithEmoji;
    if (m_visType == onlyThese || m_visType == notThese || !m_selectedAtUids.isEmpty())
        return C::kHeightWithFriends;
    return C::kHeight;
}

void MomentComposerSheet::openVisibilityPicker() {
    openPicker(m_visPicker,
               m_visType == onlyThese ? QStringLiteral("选择可见好友")
                                      : QStringLiteral("选择不给谁看"),
               m_selectedVisUids);
}

void MomentComposerSheet::openMentionPicker() {
    openPicker(m_atPicker, QStringLiteral("@提醒好友"), m_selectedAtUids);
}

void MomentComposerSheet::openPicker(QPointer<MomentFriendPickerSheet>& slot, const QString& title,
                                     QSet<qint64>& selection) {
    // Only one picker per slot can be up at a time. WA_DeleteOnClose clears the QPointer when the
    // picker closes, which allows it to open again.
    if (slot) return;
    ContactsStore* contacts = m_state.contacts();
    // The picker shows the store's list, which this refresh may still fill.
    if (contacts->friends()->isEmpty()) [[maybe_unused]]
        auto task = contacts->refreshContacts(false);
    auto* picker = new MomentFriendPickerSheet(title, *contacts->friends(), selection, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setWindowModality(Qt::WindowModal);
    connect(picker, &MomentFriendPickerSheet::selectionChanged, this,
            &MomentComposerSheet::refresh);
    slot = picker;
    picker->open();
}

void MomentComposerSheet::setStatus(const QString& status) {
    // The signal fires only on an actual change, but the widgets are refreshed every time.
    if (status != m_status) {
        m_status = status;
        Q_EMIT statusChanged(status);
    }
    refresh();
}

void MomentComposerSheet::refresh() {
    const bool friendsRule = m_visType == onlyThese || m_visType == notThese;
    m_visRow->setVisible(friendsRule);
    // The text is updated even when the row is hidden. The empty-set label depends on whether the
    // rule shows or hides the chosen friends.
    m_visFriends->setText(friendsButtonText(
        int(m_selectedVisUids.size()), QStringLiteral("已选 "),
        m_visType == onlyThese ? QStringLiteral("选择可见好友") : QStringLiteral("选择屏蔽好友")));
    m_visFriends->setAccessibleName(m_visFriends->text());
    m_mention->setText(friendsButtonText(int(m_selectedAtUids.size()), QStringLiteral("已@ "),
                                         QStringLiteral("@提醒谁看")));
    m_mention->setAccessibleName(m_mention->text());
    m_ai->setText(m_aiBusy ? QStringLiteral("AI 生成中…") : QStringLiteral("AI 辅助"));
    m_ai->setAccessibleName(m_ai->text());
    m_ai->setEnabled(!m_aiBusy);

    m_strip->setVisible(!m_pending.isEmpty());
    const qreal dpr = devicePixelRatioF();
    // The emoji symbol is redrawn on each refresh, so its colour tracks whether the panel is open.
    const QColor emojiColour = showsEmoji() ? Theme::primary() : Theme::text();
    m_emojiButton->setIcon(QIcon(
        SymbolIcon::pixmap(QStringLiteral("face.smiling"), C::kToolSymbolSize, emojiColour, dpr)));
    // Pictures may be added only while no video is pending and the count is below the picture
    // limit. A video needs an empty strip.
    m_imageButton->setEnabled(!hasVideo() && m_pending.size() <= C::kMaxPictures - 1);
    m_videoButton->setEnabled(m_pending.isEmpty());
    m_statusLabel->setText(m_status);
    m_statusLabel->setVisible(!m_status.isEmpty());
    m_cancel->setEnabled(!m_publishing);
    m_publish->setText(m_publishing ? QStringLiteral("发布中…") : QStringLiteral("发布"));
    m_publish->setAccessibleName(m_publish->text());
    m_publish->setEnabled(canPublish());
    // The size is reset on every refresh, so the sheet grows or shrinks as rows appear and
    // disappear.
    setFixedSize(C::kWidth, sheetHeight());
}

} // namespace kivo
