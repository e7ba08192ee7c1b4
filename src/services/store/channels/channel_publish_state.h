#pragma once

// The publishing sheet of a short video: the chosen files, the title and
// description, and the publish itself (upload the video, then the cover,
// then post the publish request, then reload the feed). The files are
// streamed from disk as they upload, never read whole. Main thread only.

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace kivo {

class AccountStore;
class FeedStore;

class ChannelPublishState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool publishing READ publishing NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)

public:
    // Checks that a chosen file can be read before it uploads: an empty text
    // when it can, else what the user is told. Runs off the GUI thread.
    using ReadCheck = std::function<QCoro::Task<QString>(QString path)>;

    ChannelPublishState(FeedStore& feeds, AccountStore& account, QObject* parent);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString text() const { return m_text; }
    void setText(const QString& text);
    // Local file paths; empty when none is chosen. An empty path clears.
    QString videoPath() const { return m_videoPath; }
    void setVideoPath(const QString& path);
    QString coverPath() const { return m_coverPath; }
    void setCoverPath(const QString& path);
    bool publishing() const { return m_publishing; }
    QString status() const { return m_status; }
    bool canPublish() const;
    void setReadCheck(ReadCheck check) { m_readCheck = std::move(check); }

    // Publishes; emits published() before the feed reloads. A failure keeps
    // the files and texts, shows its text in status and in the alert.
    QCoro::Task<> publish();

    // The sheet went away: the scope ends now, or when its publish ends.
    void release();

Q_SIGNALS:
    void changed();
    // The server took the video: the sheet closes.
    void published();

private:
    void setStatus(const QString& status);
    void setPublishing(bool on);
    // The uploaded address of one file, or an exception.
    QCoro::Task<QString> upload(QString path);

    QPointer<FeedStore> m_feeds;
    QPointer<AccountStore> m_account;
    QString m_title;
    QString m_text;
    QString m_videoPath;
    QString m_coverPath;
    bool m_publishing = false;
    bool m_released = false;
    QString m_status;
    ReadCheck m_readCheck;
};

} // namespace kivo
