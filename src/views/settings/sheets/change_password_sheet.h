#pragma once

#include "views/settings/sheet_chrome.h"

#include <QCoroTask>

class QLabel;

namespace kivo {

class DarkButton;
class DarkFieldRow;
class SettingsStore;

// "修改密码": the current password and the new one twice. The new one must
// have at least six user-perceived characters and match its repetition. A
// submit while one runs does nothing; success empties the fields and keeps
// the user signed in. Passwords are never shown in the outcome line nor
// logged.
class ChangePasswordSheet : public SheetChrome {
    Q_OBJECT
public:
    static constexpr int kMinLength = 6;

    ChangePasswordSheet(SettingsStore& store, QWidget* parent = nullptr);

    // User-perceived characters (grapheme clusters) of a text as typed.
    static int graphemeCount(const QString& text);

    DarkFieldRow* oldRow() const { return m_old; }
    DarkFieldRow* newRow() const { return m_new; }
    DarkFieldRow* confirmRow() const { return m_confirm; }
    DarkButton* submitButton() const { return m_submit; }
    QString tip() const;
    bool busy() const { return m_busy; }

    QCoro::Task<> submit();

Q_SIGNALS:
    void tipChanged(const QString& tip);

private:
    void setBusy(bool busy);
    void setTip(const QString& tip);

    SettingsStore& m_store;
    DarkFieldRow* m_old = nullptr;
    DarkFieldRow* m_new = nullptr;
    DarkFieldRow* m_confirm = nullptr;
    QLabel* m_tip = nullptr;
    DarkButton* m_submit = nullptr;
    bool m_busy = false;
};

} // namespace kivo
