#pragma once

#include "models/contacts/user.h"
#include "services/store/app_state.h"

#include <QDialog>
#include <QUrl>

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kivo {

// A problem report sent by e-mail: the text and an optional contact are
// composed into a "mailto:" link to the service's feedback address and
// handed to the mail client. When no link can be made or no mail client
// takes it, the text goes to the clipboard instead and the toast says so.
class FeedbackSheet : public QDialog {
    Q_OBJECT
public:
    explicit FeedbackSheet(AppState& state, QWidget* parent = nullptr);

    static constexpr const char* kFeedbackAddress = "feedback@kivo.chat";

    // The mail body: the trimmed description, the contact ("未填写" when
    // empty), the user, the version and the system, one per line.
    static QString mailBody(const QString& content, const QString& contact,
                            const std::optional<User>& user, const QString& version,
                            const QString& system);
    // The "mailto:" link with subject and body percent-encoded; none when no
    // valid link results.
    static std::optional<QUrl> mailLink(const QString& address, const QString& body);
    // "Kivo " and the application version.
    static QString versionText();
    // The operating system's name and kernel version.
    static QString systemText();

    bool canSend() const;
    // Opens the mail client or falls back to the clipboard, closes the sheet
    // and shows the toast. Does nothing while the description is empty.
    void send();

    QPlainTextEdit* contentEditor() const { return m_content; }
    QLineEdit* contactField() const { return m_contact; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void copyToClipboard(const QString& body);

    AppState& m_state;
    QPlainTextEdit* m_content = nullptr;
    QLineEdit* m_contact = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace kivo
