#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace kivo {

// Application-wide notices by name, with optional user info: the way
// services tell the store and the shell that something happened without
// knowing who listens ("kivo.openSessionFromNotify", the shortcut actions).
class AppNoticeCenter : public QObject {
    Q_OBJECT
public:
    // The process-wide centre, created on first use on the GUI thread.
    static AppNoticeCenter& shared();

    explicit AppNoticeCenter(QObject* parent = nullptr);

    // Emits posted at once, on the calling thread.
    void post(const QString& name, const QVariantMap& userInfo = {});
    // Emits posted in a later turn of the GUI thread's event loop, so that
    // observers run after the caller has finished what it was doing.
    void postLater(const QString& name, const QVariantMap& userInfo = {});

signals:
    void posted(const QString& name, const QVariantMap& userInfo);
};

} // namespace kivo
