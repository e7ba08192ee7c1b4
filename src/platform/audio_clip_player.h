#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace kivo {

// Plays one audio clip held in memory. After play, either started or
// failed follows; a started clip ends with finished.
class AudioClipPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void play(const QByteArray& data) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void started();
    void failed(const QString& error);
    void finished(bool successfully);
};

using AudioClipPlayerFactory = std::function<std::unique_ptr<AudioClipPlayer>()>;

} // namespace kivo
