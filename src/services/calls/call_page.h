#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

namespace kivo {

// One loaded call page as the WebRTC engine drives it: it runs the engine's
// scripts and posts the page's messages back. The product's page lives in
// the web engine (CallWebPage); tests may stand in a scripted one.
class CallPage : public QObject {
    Q_OBJECT
public:
    // Called once a script ran; error is empty when it ran without one.
    using ScriptDone = std::function<void(const QString& error)>;

    using QObject::QObject;
    ~CallPage() override = default;

    // Starts loading the page's document with its origin at baseUrl.
    virtual void load(const QString& html, const QUrl& baseUrl) = 0;
    // Runs a script in the page; done may be empty.
    virtual void runScript(const QString& script, ScriptDone done) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    // A message the page posted to the "call" handler, as the page gave it.
    void messagePosted(const QVariant& body);
    void loadFinished();
    // The document could not be loaded.
    void loadFailed(const QString& description);
};

using CallPageFactory = std::function<std::unique_ptr<CallPage>()>;

} // namespace kivo
