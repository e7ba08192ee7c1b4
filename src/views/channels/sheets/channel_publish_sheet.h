#pragma once

// Publishes a short video: a title, an optional description, a video file
// and an optional cover picked with file dialogs, then "发布". The files are
// checked on the thread pool and streamed as they upload. The sheet closes
// when the server took the video; closing it earlier lets the publish run
// to its end.

#include "services/store/channels/channel_publish_state.h"

#include <QDialog>
#include <QFileDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kivo {

class FeedStore;

class ChannelPublishSheet : public QDialog {
    Q_OBJECT
public:
    explicit ChannelPublishSheet(FeedStore& feeds, QWidget* parent = nullptr);

    ChannelPublishState* state() const { return m_state; }
    QLineEdit* titleField() const { return m_title; }
    QLineEdit* textField() const { return m_text; }
    QPushButton* videoButton() const { return m_videoButton; }
    QPushButton* coverButton() const { return m_coverButton; }
    QLabel* fileNameLabel() const { return m_fileName; }
    QLabel* statusLabel() const { return m_status; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* publishButton() const { return m_publish; }
    // The file dialog up now; null when none.
    QFileDialog* picker() const { return m_picker; }

    // Where each picker starts; the user's home when not set.
    void setPickerDirectory(const QString& directory) { m_directory = directory; }

private:
    enum class Pick { video, cover };
    void openPicker(Pick pick);
    void render();

    QPointer<ChannelPublishState> m_state;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_text = nullptr;
    QPushButton* m_videoButton = nullptr;
    QPushButton* m_coverButton = nullptr;
    QLabel* m_fileName = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_publish = nullptr;
    QPointer<QFileDialog> m_picker;
    QString m_directory;
};

} // namespace kivo
