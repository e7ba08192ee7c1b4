#pragma once

// Follow an official account from the pasted text of its QR code: a
// profile link previews the account with a follow button, a scan ticket
// shows its account with a confirm button. The sheet reads no image and
// uses no camera; it never closes itself.

#include "models/official_accounts/mp_scan_text.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kivo {

class MpScanFollowState;
class OfficialAccountsStore;

class MpScanFollowSheet : public QDialog {
    Q_OBJECT
public:
    MpScanFollowSheet(OfficialAccountsStore& store, QWidget* parent = nullptr);

    // The pure readers of the pasted text.
    static std::optional<QString> queryValue(const QString& text, const QStringList& keys) {
        return MpScanText::queryValue(text, keys);
    }
    static std::optional<qint64> parseMpProfileId(const QString& text) {
        return MpScanText::parseMpProfileId(text);
    }
    static std::optional<QString> parseTicket(const QString& text) {
        return MpScanText::parseTicket(text);
    }

    MpScanFollowState* state() const { return m_state; }
    QPlainTextEdit* editor() const { return m_editor; }
    QPushButton* parseButton() const { return m_parse; }
    QPushButton* closeButton() const { return m_close; }
    // The card's button: "关注"/"已关注" or "确认关注"; null without a card.
    QPushButton* cardButton() const { return m_cardButton; }
    QLabel* statusLabel() const { return m_status; }

private:
    void renderCards();
    void updateControls();
    QWidget* makeCard(const std::optional<QString>& avatar, const QString& name,
                      const QString& intro, QPushButton* button);

    MpScanFollowState* m_state = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QPushButton* m_parse = nullptr;
    QPushButton* m_close = nullptr;
    QWidget* m_spinner = nullptr;
    QVBoxLayout* m_cardArea = nullptr;
    QWidget* m_card = nullptr;
    QPushButton* m_cardButton = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace kivo
