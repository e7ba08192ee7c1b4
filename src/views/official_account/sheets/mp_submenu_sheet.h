#pragma once

// The children of one custom-menu button: choosing one closes the sheet and
// hands the child on; nothing is sent for the parent itself.

#include "models/official_accounts/mp_menu_button.h"

#include <QDialog>
#include <QList>

#include <functional>

class QPushButton;

namespace kivo {

class MpSubmenuSheet : public QDialog {
    Q_OBJECT
public:
    MpSubmenuSheet(const MpMenuButton& parentButton,
                   std::function<void(const MpMenuButton&)> onChoose, QWidget* parent = nullptr);

    const QList<QPushButton*>& entries() const { return m_entries; }
    QPushButton* closeButton() const { return m_close; }

private:
    QList<QPushButton*> m_entries;
    QPushButton* m_close = nullptr;
};

} // namespace kivo
