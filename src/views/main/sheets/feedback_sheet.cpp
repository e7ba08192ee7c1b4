/*
 * Builds the feedback dialog and the static helpers that compose its mail. The form holds a
 * description editor, an optional contact field and read-only version and system rows. The send
 * button stays disabled until the description has non-blank text. send composes the body from the
 * fields, the current user, the version and the system, then turns it into a mailto link and hands
 * it to openMailLink, falling back to the clipboard. It then accepts the dialog and shows a toast
 * through the account store.
 */
#include "views/main/sheets/feedback_sheet.h"

#include "config/app_config.h"
#include "platform/url_opener.h"
#include "services/store/account_store.h"
#include "views/main/sheets/sheet_parts.h"
#include "views/main/sheets/sheets_style.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

namespace kivo {

using namespace SheetsStyle;

namespace {

// An empty title adds no header label, as for the version and system block.
QWidget* headed(const QString& title, QWidget* content, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowPadV);
    if (!title.isEmpty())
        layout->addWidget(SheetParts::label(title, kSectionHeaderSize, box, true));
    content->setParent(box);
    layout->addWidget(content);
    return box;
}

QWidget* valueRow(const QString& title, const QString& value, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SheetParts::label(title, kRowNameSize, row), 0, Qt::AlignTop);
    layout->addStretch(1);
    QLabel* shown = SheetParts::label(value, kRowNameSize, row, true);
    shown->setAlignment(Qt::AlignRight | Qt::AlignTop);
    shown->setWordWrap(true);
    // Caps the value at kSystemLines lines of text height, so a long system name wraps but cannot
    // make the row taller than that.
    shown->setMaximumHeight(shown->fontMetrics().lineSpacing() * kSystemLines);
    shown->setAccessibleName(title);
    layout->addWidget(shown, 1);
    return row;
}

} // namespace

QString FeedbackSheet::versionText() {
    return QStringLiteral("Kivo ") + AppConfig::appVersion();
}

QString FeedbackSheet::systemText() {
    // The product name, then the kernel type and version in parentheses.
    return QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() +
           QLatin1Char(' ') + QSysInfo::kernelVersion() + QLatin1Char(')');
}

QString FeedbackSheet::mailBody(const QString& content, const QString& contact,
                                const std::optional<User>& user, const QString& version,
                                const QString& system) {
    // "-" stands in the body for a missing user or login name.
    QString login = QStringLiteral("-");
    QString name = QStringLiteral("-");
    if (user) {
        // An empty login name counts as missing and keeps the "-".
        if (user->loginname && !user->loginname->isEmpty()) login = *user->loginname;
        name = user->displayName();
    }
    // Only the description is trimmed. For example, content "  crash \n" with an empty contact
    // begins "crash", then a blank line, "——" and "联系方式: 未填写", followed by the user, version and
    // system lines.
    return content.trimmed() + QStringLiteral("\n\n——\n联系方式: ") +
           (contact.isEmpty() ? QStringLiteral("未填写") : contact) + QStringLiteral("\n用户: ") +
           login + QStringLiteral(" / ") + name + QStringLiteral("\n版本: ") + version +
           QStringLiteral("\n系统: ") + system;
}

std::optional<QUrl> FeedbackSheet::mailLink(const QString& address, const QString& body) {
    // Encoded by hand: the query helpers leave "+" and "&" as they are.
    const QByteArray encoded = QByteArrayLiteral("mailto:") +
                               QUrl::toPercentEncoding(address, "@") +
                               QByteArrayLiteral("?subject=") +
                               QUrl::toPercentEncoding(QStringLiteral("【Kivo】意见反馈")) +
                               QByteArrayLiteral("&body=") + QUrl::toPercentEncoding(body);
    // StrictMode rejects malformed encoded input; an empty address leaves the path empty, and the
    // check returns none.
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (!url.isValid() || url.path().isEmpty()) return std::nullopt;
    return url;
}

FeedbackSheet::FeedbackSheet(AppState& state, QWidget* parent)
    : QDialog(parent)
    , m_state(state) {
    setWindowTitle(QStringLiteral("意见反馈"));
    setMinimumSize(kFeedbackMinWidth, kFeedbackMinHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_cancel = new QPushButton(QStringLiteral("取消"));
    m_cancel->setAutoDefault(false);
    m_send = new QPushButton(QStringLiteral("发送"));
    m_send->setDefault(true);
    layout->addWidget(SheetParts::header(QStringLiteral("意见反馈"), {m_cancel, m_send}, kHeaderPad,
                                         kHeaderPad, this));
    layout->addWidget(SheetParts::divider(this));

    auto* form = new QWidget(this);
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(kFormPadding, kFormPadding, kFormPadding, kFormPadding);
    formLayout->setSpacing(kSectionSpacing);
    m_content = new QPlainTextEdit;
    m_content->setAccessibleName(QStringLiteral("问题描述"));
    m_content->setMinimumHeight(kEditorMinHeight);
    // Tab moves the focus to the next field instead of inserting a tab character.
    m_content->setTabChangesFocus(true);
    formLayout->addWidget(headed(QStringLiteral("问题描述"), m_content, form), 1);
    m_contact = new QLineEdit;
    m_contact->setPlaceholderText(QStringLiteral("邮箱或手机号"));
    m_contact->setAccessibleName(QStringLiteral("联系方式（选填）"));
    formLayout->addWidget(headed(QStringLiteral("联系方式（选填）"), m_contact, form));
    auto* about = new QWidget;
    auto* aboutLayout = new QVBoxLayout(about);
    aboutLayout->setContentsMargins(0, 0, 0, 0);
    aboutLayout->addWidget(valueRow(QStringLiteral("版本"), versionText(), about));
    aboutLayout->addWidget(valueRow(QStringLiteral("系统"), systemText(), about));
    formLayout->addWidget(headed(QString(), about, form));
    layout->addWidget(form, 1);

    // updateSend runs on each text change and once at the end of the constructor, so the button
    // starts disabled while the editor is empty.
    auto updateSend = [this] { m_send->setEnabled(canSend()); };
    connect(m_content, &QPlainTextEdit::textChanged, this, updateSend);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this, &FeedbackSheet::send);
    updateSend();
}

bool FeedbackSheet::canSend() const {
    // Text that is only whitespace counts as empty.
    return !m_content->toPlainText().trimmed().isEmpty();
}

void FeedbackSheet::copyToClipboard(const QString& body) {
    // No clipboard means nothing is copied.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(body);
    }
}

void FeedbackSheet::send() {
    // Checked again here because send is public and can be called without the button.
    if (!canSend()) return;
    const QString body = mailBody(m_content->toPlainText(), m_contact->text(),
                                  m_state.account()->currentUser(), versionText(), systemText());
    const std::optional<QUrl> link = mailLink(QString::fromLatin1(kFeedbackAddress), body);
    // A link that no mail client took would lose the text: it goes to the
    // clipboard then, as when no link can be made.
    const bool opened = link && openMailLink(*link);
    if (!opened) copyToClipboard(body);
    // The dialog is accepted in both cases; only the toast text tells which path was taken.
    accept();
    m_state.account()->showToast(opened ? QStringLiteral("已打开邮件客户端")
                                        : QStringLiteral("已复制反馈内容，可粘贴发送"));
}

} // namespace kivo
