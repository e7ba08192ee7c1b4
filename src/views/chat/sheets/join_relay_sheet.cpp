/*
 * Shows one relay's entries and lets the user add a line of their own. Each showEvent starts
 * loadDetail with a new generation number. If the sheet and that generation are still current when
 * the answer arrives, setDetail rebuilds the entry labels and detailLoaded is emitted. join sends
 * the field's text through the conversation store, reports a caught failure to the account's error
 * message, then accepts the dialog.
 */
#include "views/chat/sheets/join_relay_sheet.h"

#include "services/store/account_store.h"
#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "util/api_error.h"
#include "views/chat/sheets/relay_sheet_style.h"
#include "views/common/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivo {

using namespace RelaySheetStyle;

namespace {
QLabel* plainLabel(const QString& text, int pixelSize, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Relay texts come from other members.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}
} // namespace

JoinRelaySheet::JoinRelaySheet(AppState& store, QString relayid, QString title, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_relayid(std::move(relayid)) {
    setWindowTitle(title);
    setFixedSize(kJoinWidth, kJoinHeight);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(kJoinSpacing);
    column->setContentsMargins(kJoinPadding, kJoinPadding, kJoinPadding, kJoinPadding);

    QLabel* heading = plainLabel(title, kHeadingSize, this);
    QFont headingFont = heading->font();
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    column->addWidget(heading);

    // The example caption and the entry list stay hidden until setDetail has a detail to show.
    m_example = plainLabel(QString(), kCaptionSize, this);
    QPalette secondary = m_example->palette();
    secondary.setColor(QPalette::WindowText, Theme::textSecondary());
    m_example->setPalette(secondary);
    m_example->setWordWrap(true);
    m_example->hide();
    column->addWidget(m_example);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setMaximumHeight(kEntriesMaxHeight);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_entries = new QWidget(m_scroll);
    m_entriesLayout = new QVBoxLayout(m_entries);
    m_entriesLayout->setSpacing(kEntriesSpacing);
    m_entriesLayout->setContentsMargins(0, 0, 0, 0);
    // This stretch stays the last item: entries are inserted before it, and setDetail's clearing
    // keeps it, so the entries pack at the top.
    m_entriesLayout->addStretch();
    m_scroll->setWidget(m_entries);
    m_scroll->hide();
    column->addWidget(m_scroll);

    m_content = new QLineEdit(this);
    m_content->setPlaceholderText(QStringLiteral("我的内容"));
    m_content->setAccessibleName(QStringLiteral("我的内容"));
    column->addWidget(m_content);
    column->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_join = new QPushButton(QStringLiteral("参与接龙"), this);
    // Return in the field joins nothing: only the button acts.
    for (QPushButton* button : {m_close, m_join}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);

    // Join is enabled only while the field holds something other than whitespace. It starts
    // disabled because the field starts empty.
    connect(m_content, &QLineEdit::textChanged, this,
            [this] { m_join->setEnabled(!m_content->text().trimmed().isEmpty()); });
    m_join->setEnabled(false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_join, &QPushButton::clicked, this, [this] { join(); });
}

// E.g. position 2, nick "A" and content "hi" give "2. A：hi".
QString JoinRelaySheet::entryLine(int position, const GroupRelayItem& item) {
    return QString::number(position) + QStringLiteral(". ") + item.nick + QStringLiteral("：") +
           item.content;
}

QStringList JoinRelaySheet::entryTexts() const {
    QStringList texts;
    // The stretch has no widget, so the cast yields null and only entry labels are collected.
    for (int i = 0; i < m_entriesLayout->count(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(m_entriesLayout->itemAt(i)->widget()))
            texts.append(label->text());
    }
    return texts;
}

QString JoinRelaySheet::exampleText() const {
    return m_example->isHidden() ? QString() : m_example->text();
}

void JoinRelaySheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once per appearance; a newer appearance's answer wins.
    loadDetail(++m_generation);
}

QCoro::Task<> JoinRelaySheet::loadDetail(quint64 generation) {
    const QPointer<JoinRelaySheet> self(this);
    std::optional<GroupRelayDetail> loaded;
    try {
        QCoro::Task<GroupRelayDetail> fetching =
            m_store.conversation()->groupRelayDetail(m_relayid);
        loaded = co_await fetching;
    } catch (const std::exception&) {
        // No message: the sheet shows no entries, and joining still works.
    }
    // A failed load also reaches this point, with an empty detail, which hides the example and the
    // entries.
    if (!self || self->m_generation != generation) co_return;
    self->setDetail(std::move(loaded));
    Q_EMIT self->detailLoaded();
}

void JoinRelaySheet::setDetail(std::optional<GroupRelayDetail> detail) {
    m_detail = std::move(detail);
    // Removes items from the front until only the stretch is left. E.g. three entries plus the
    // stretch make four items, and three are deleted.
    while (m_entriesLayout->count() > 1) {
        QLayoutItem* item = m_entriesLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    m_example->setVisible(m_detail.has_value());
    m_scroll->setVisible(m_detail.has_value());
    if (!m_detail) return;
    m_example->setText(m_detail->example);
    int position = 0;
    for (const GroupRelayItem& item : m_detail->items) {
        // Inserting at the running position keeps the detail's order and puts each label ahead of
        // the stretch.
        m_entriesLayout->insertWidget(
            position, plainLabel(entryLine(position + 1, item), kEntrySize, m_entries));
        ++position;
    }
}

QCoro::Task<> JoinRelaySheet::join() {
    const QPointer<JoinRelaySheet> self(this);
    const QPointer<AppState> store(&m_store);
    // Sent as typed, not trimmed.
    const QString relayid = m_relayid;
    // Both values are copied before the await, so the request does not depend on the sheet or its
    // field afterwards.
    const QString content = m_content->text();
    std::optional<QString> failure;
    try {
        QCoro::Task<> joining = m_store.conversation()->joinGroupRelay(relayid, content);
        co_await joining;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // The join is not cancelled with the sheet: its failure still reaches
    // the store's alert.
    if (store && failure) store->account()->setErrorMessage(*failure);
    if (self) self->accept();
}

} // namespace kivo
