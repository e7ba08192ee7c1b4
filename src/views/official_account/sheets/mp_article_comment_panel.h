#pragma once

// The comments of one article (page 1) and a field to post one. Its title
// counts the larger of the reader's comment count and the comments loaded,
// and the number loaded is written back into the reader's count.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kivo {

class MpArticleState;
class MpCommentsState;
class MpRowListView;
class OfficialAccountsStore;

class MpArticleCommentPanel : public QDialog {
    Q_OBJECT
public:
    // `reader` shares its comment count with the panel; it may be null.
    MpArticleCommentPanel(OfficialAccountsStore& store, qint64 articleId, MpArticleState* reader,
                          QWidget* parent = nullptr);

    MpCommentsState* state() const { return m_state; }
    QLabel* titleLabel() const { return m_title; }
    QLineEdit* input() const { return m_input; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* closeButton() const { return m_close; }
    MpRowListView* list() const { return m_list; }
    enum class Page { loading, comments, empty };
    Page page() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    MpCommentsState* m_state = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QStackedWidget* m_pages = nullptr;
    MpRowListView* m_list = nullptr;
    QLineEdit* m_input = nullptr;
    QPushButton* m_send = nullptr;
};

} // namespace kivo
