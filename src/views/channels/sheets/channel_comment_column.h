#pragma once

// The player sheet's comment column: "评论 N" with the loading indicator,
// the first page of comments (or "暂无评论" once loading ended empty), and
// the input row. Return in the input and "发送" post the comment.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kivo {

class ChannelPlayerState;

class ChannelCommentColumn : public QWidget {
    Q_OBJECT
public:
    ChannelCommentColumn(ChannelPlayerState& state, QWidget* parent = nullptr);

    QLabel* headerLabel() const { return m_header; }
    QLineEdit* input() const { return m_input; }
    QPushButton* sendButton() const { return m_send; }
    QLabel* emptyLabel() const { return m_empty; }
    // The rows shown, as "nick|text|time" lines, for tests.
    QStringList rowTexts() const;

private:
    void renderComments();
    void renderInput();
    void send();

    ChannelPlayerState& m_state;
    QLabel* m_header = nullptr;
    QWidget* m_spinner = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QLineEdit* m_input = nullptr;
    QPushButton* m_send = nullptr;
};

} // namespace kivo
