/*
 * Checks the two new-password entries locally, then passes the old and new password to
 * SettingsStore::changePassword from a coroutine and shows the outcome in the tip line. m_busy is
 * set around the await, so a submit that overlaps a running one returns at once. tipChanged
 * repeats every outcome text for listeners.
 */
#include "views/settings/sheets/change_password_sheet.h"

#include "services/store/settings_store.h"
#include "views/settings/settings_controls.h"
#include "views/settings/settings_style.h"

#include <QLabel>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace kivo {

using namespace SettingsStyle;

// Counts how many times the finder can move to a next boundary, one step per cluster. For example,
// "é" typed as e plus a combining accent is two QChars but one step. Five such letters give 5,
// which fails the six-character minimum. An empty text gives 0.
int ChangePasswordSheet::graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

ChangePasswordSheet::ChangePasswordSheet(SettingsStore& store, QWidget* parent)
    : SheetChrome(QStringLiteral("修改密码"), parent)
    , m_store(store) {
    auto* section = new SettingsSection(QStringLiteral("密码"), this);
    m_old = new DarkFieldRow(QStringLiteral("当前密码"), true);
    section->addRow(m_old);
    section->addDivider();
    m_new = new DarkFieldRow(QStringLiteral("新密码"), true);
    section->addRow(m_new);
    section->addDivider();
    m_confirm = new DarkFieldRow(QStringLiteral("确认密码"), true);
    section->addRow(m_confirm);
    content()->addWidget(section);

    m_tip = settingsLabel(QString(), kRowValueSize, true, this);
    m_tip->setAccessibleName(QStringLiteral("结果"));
    m_submit = new DarkButton(QStringLiteral("确认修改"), false, this);
    content()->addWidget(sheetActionRow(m_tip, m_submit, this));
    connect(m_submit, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = submit(); });
}

QString ChangePasswordSheet::tip() const {
    return m_tip->text();
}

void ChangePasswordSheet::setBusy(bool busy) {
    m_busy = busy;
    // Only the title changes here. Overlapping submits are stopped by the m_busy check in
    // submit(), not by disabling the button.
    m_submit->setTitle(busy ? QStringLiteral("提交中…") : QStringLiteral("确认修改"));
}

void ChangePasswordSheet::setTip(const QString& tip) {
    m_tip->setText(tip);
    Q_EMIT tipChanged(tip);
}

QCoro::Task<> ChangePasswordSheet::submit() {
    // A second submit while the first runs would send the old password again
    // after the first one may already have changed it.
    if (m_busy) co_return;
    const QString newPassword = m_new->text();
    // The length check runs first, so a pair that is both too short and mismatched reports only
    // the length.
    if (graphemeCount(newPassword) < kMinLength) {
        setTip(QStringLiteral("新密码至少 6 位"));
        co_return;
    }
    if (newPassword != m_confirm->text()) {
        setTip(QStringLiteral("两次输入的新密码不一致"));
        co_return;
    }
    // The QPointer becomes null if the sheet is deleted while changePassword is pending. It is
    // checked after the await, before any member is touched.
    QPointer<ChangePasswordSheet> self(this);
    setBusy(true);
    auto changing = m_store.changePassword(m_old->text(), newPassword);
    const std::optional<QString> failure = co_await std::move(changing);
    if (!self) co_return;
    // On failure the store's message is shown as it is, and all three fields keep their text so
    // the user can correct them.
    if (failure) {
        setTip(*failure);
    } else {
        setTip(QStringLiteral("修改成功，请使用新密码重新登录"));
        // Only success empties the three fields.
        m_old->setText(QString());
        m_new->setText(QString());
        m_confirm->setText(QString());
    }
    setBusy(false);
}

} // namespace kivo
