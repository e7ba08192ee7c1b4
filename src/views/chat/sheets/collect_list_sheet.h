#pragma once

// The user's favourites ("收藏的消息"): the list as the server gives it,
// loaded once each time the sheet is shown, with "删除" in each row's
// context menu. A failed load shows its text in red above the list until
// the sheet closes. Shown by the conversation pane and by the settings.

#include <QDialog>

class QLabel;
class QListView;
class QMenu;
class QPushButton;

namespace kivo {

class CollectListState;
class EmotionStore;
class RemotePictureLoader;

class CollectListSheet : public QDialog {
    Q_OBJECT
public:
    // Thumbnails come through `loader`, else the shared loader.
    explicit CollectListSheet(EmotionStore& store, RemotePictureLoader* loader = nullptr,
                              QWidget* parent = nullptr);

    CollectListState* state() const { return m_state; }

    // The pieces, for tests.
    QListView* list() const { return m_list; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* closeButton() const { return m_close; }
    // The context menu of one row: "删除".
    QMenu* makeContextMenu(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshError();

    CollectListState* m_state = nullptr;
    bool m_loaded = false;
    QListView* m_list = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace kivo
