#pragma once

#include "services/store/app_state.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kivo {

class LoginButton;
class LoginSecureField;
class QRCodeBox;
class QRLoginFlow;
class SegmentedControl;

// The screen shown while nobody is logged in: a password form and a QR-code
// form on one card. It keeps no account data; the store's loginBusy and
// errorMessage say how a login goes, and the root view replaces the screen
// once the store is logged in.
class LoginView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { password, qr };

    explicit LoginView(AppState& state, QWidget* parent = nullptr,
                       std::chrono::milliseconds qrPollInterval = std::chrono::seconds(2));
    ~LoginView() override;

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);

    // The account name, trimmed of spaces and tabs, and the password are
    // both non-empty.
    bool canLogin() const;
    // Sends the form unless it is incomplete or a login already runs.
    void doLogin();

    QLineEdit* usernameField() const { return m_username; }
    LoginSecureField* passwordField() const { return m_password; }
    LoginButton* loginButton() const { return m_loginButton; }
    SegmentedControl* modePicker() const { return m_picker; }
    QRLoginFlow* qrFlow() const { return m_qr; }
    QRCodeBox* qrBox() const { return m_qrBox; }
    QLabel* qrStatusLabel() const { return m_qrStatus; }
    QPushButton* refreshButton() const { return m_refresh; }
    QLabel* serverLabel() const { return m_server; }

    // The server label's text: "服务器 " and the configured address as stored.
    static QString serverText();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildCard();
    QWidget* buildPasswordForm(QWidget* parent);
    QWidget* buildQRForm(QWidget* parent);
    void updateLoginButton();
    void updateQR();
    QCoro::Task<> runLogin(QString username, QString password);

    AppState& m_state;
    Mode m_mode = Mode::password;
    bool m_loginRunning = false;
    QLineEdit* m_username = nullptr;
    LoginSecureField* m_password = nullptr;
    LoginButton* m_loginButton = nullptr;
    SegmentedControl* m_picker = nullptr;
    QWidget* m_passwordForm = nullptr;
    QWidget* m_qrForm = nullptr;
    QRLoginFlow* m_qr = nullptr;
    QRCodeBox* m_qrBox = nullptr;
    QLabel* m_qrStatus = nullptr;
    QPushButton* m_refresh = nullptr;
    QLabel* m_server = nullptr;
};

} // namespace kivo
