#pragma once

#include "models/chat/at_group_user.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace kivo {

class AppState;
class AtPickerBar;
class MessagePaneState;

// The three strips above the input bar, stacked: the re-edit banner for a
// just-recalled own text, the quote bar for the message the next send
// quotes, and the @ picker of group members. Each shows only while its
// condition holds. The pane runs detectAtTrigger on every change of the
// draft; insertAt is what a pick does.
class ComposerBannersView : public QWidget {
    Q_OBJECT
public:
    ComposerBannersView(AppState& store, MessagePaneState& pane, QWidget* parent = nullptr);

    // Opens the picker and loads the members when a group chat's draft
    // ends in "@"; outside a group chat it closes the picker.
    void detectAtTrigger(const QString& text);
    // Records the mention in the store and appends it to the draft.
    void insertAt(const AtGroupUser& user);

    QWidget* reeditBanner() const { return m_reedit; }
    QPushButton* reeditButton() const { return m_reeditButton; }
    QPushButton* reeditCloseButton() const { return m_reeditClose; }
    QWidget* quoteBar() const { return m_quote; }
    QLabel* quoteText() const { return m_quoteText; }
    QPushButton* quoteCloseButton() const { return m_quoteClose; }
    AtPickerBar* atPickerBar() const { return m_picker; }

private:
    QWidget* buildReeditBanner();
    QWidget* buildQuoteBar();
    void refresh();

    AppState& m_store;
    MessagePaneState& m_pane;
    QWidget* m_reedit = nullptr;
    QPushButton* m_reeditButton = nullptr;
    QPushButton* m_reeditClose = nullptr;
    QWidget* m_quote = nullptr;
    QLabel* m_quoteText = nullptr;
    QPushButton* m_quoteClose = nullptr;
    AtPickerBar* m_picker = nullptr;
};

} // namespace kivo
