#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace kivo {

class AppState;
class BusySpinner;
class PaneSheetOpener;

// The title bar of the open conversation: the chat's name and mute mark, a
// busy indicator while history loads, media uploads or a screenshot runs,
// the call buttons of a one-to-one chat and the chat information button.
// Everything is read from the store's row of the open chat, so a change made
// elsewhere (a mute, a rename) shows at once.
class ConversationHeaderView : public QWidget {
    Q_OBJECT
public:
    ConversationHeaderView(AppState& state, PaneSheetOpener& sheets, QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    QLabel* muteMark() const { return m_mute; }
    BusySpinner* busyIndicator() const { return m_busy; }
    QToolButton* audioCallButton() const { return m_audio; }
    QToolButton* videoCallButton() const { return m_video; }
    QToolButton* infoButton() const { return m_info; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void refreshBusy();
    void applyGlass(bool glass);
    QToolButton* makeButton(const QString& symbol, int size, const QString& help);
    void tintButtons();

    AppState& m_state;
    PaneSheetOpener& m_sheets;
    bool m_glass = false;
    QLabel* m_title = nullptr;
    QLabel* m_mute = nullptr;
    BusySpinner* m_busy = nullptr;
    QToolButton* m_audio = nullptr;
    QToolButton* m_video = nullptr;
    QToolButton* m_info = nullptr;
};

} // namespace kivo
