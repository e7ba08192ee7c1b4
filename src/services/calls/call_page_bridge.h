#pragma once

#include <QObject>
#include <QVariant>

namespace kivo {

// The object the call page sees as its "call" handler over the web channel.
// It only forwards what the page posts; the engine decides what it means.
class CallPageBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void post(const QVariant& body) { Q_EMIT posted(body); }

Q_SIGNALS:
    void posted(const QVariant& body);
};

} // namespace kivo
