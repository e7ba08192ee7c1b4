/*
 * Builds a dialog with topic and example fields and cancel and publish buttons. Publish stays
 * enabled only while the topic has non-blank text. Pressing it awaits the conversation store's
 * createGroupRelay and then accepts the dialog, unless the dialog was destroyed while waiting.
 */
#include "views/chat/sheets/create_relay_sheet.h"

#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "views/chat/sheets/relay_sheet_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

using namespace RelaySheetStyle;

CreateRelaySheet::CreateRelaySheet(AppState& store, QWidget* parent)
    : QDialog(parent)
    , m_store(store) {
    setWindowTitle(QStringLiteral("发起接龙"));
    setFixedWidth(kCreateWidth);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(kCreateSpacing);
    column->setContentsMargins(kCreatePadding, kCreatePadding, kCreatePadding, kCreatePadding);

    auto* heading = new QLabel(QStringLiteral("发起接龙"), this);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(kHeadingSize);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    column->addWidget(heading);

    m_title = new QLineEdit(this);
    m_title->setPlaceholderText(QStringLiteral("主题"));
    m_title->setAccessibleName(QStringLiteral("主题"));
    column->addWidget(m_title);
    m_example = new QLineEdit(this);
    m_example->setPlaceholderText(QStringLiteral("示例（如：1. 张三）"));
    m_example->setAccessibleName(QStringLiteral("示例"));
    column->addWidget(m_example);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_publish = new QPushButton(QStringLiteral("发布"), this);
    // Return in a field publishes nothing: only the buttons act.
    for (QPushButton* button : {m_cancel, m_publish}) {
        // Both flags are cleared; with either one set, Return in a field would press that button.
        button->setAutoDefault(false);
        button->setDefault(false);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);

    // Re-checked on every edit of the topic.
    connect(m_title, &QLineEdit::textChanged, this, &CreateRelaySheet::updatePublish);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The lambda drops the task; the coroutine runs on its own and keeps itself alive through the
    // QPointer check.
    connect(m_publish, &QPushButton::clicked, this, [this] { publish(); });
    // The topic starts empty, so this first call disables publish.
    updatePublish();
}

void CreateRelaySheet::updatePublish() {
    // A topic of only spaces, such as "   ", counts as empty.
    m_publish->setEnabled(!m_title->text().trimmed().isEmpty());
}

QCoro::Task<> CreateRelaySheet::publish() {
    // The QPointer turns null if the dialog is destroyed during the await, for example by its
    // parent.
    const QPointer<CreateRelaySheet> self(this);
    // Sent as typed: neither field is trimmed.
    QCoro::Task<> creating =
        m_store.conversation()->createGroupRelay(m_title->text(), m_example->text());
    co_await creating;
    // Once the dialog is gone, calling accept would touch freed memory, so the coroutine stops
    // here.
    if (!self) co_return;
    self->accept();
}

} // namespace kivo
