#pragma once

// Where the device's position comes from: one fix per request, answered by
// a position or by a failure. The desktop's implementation sits on Qt
// Positioning (qt_location_source.h); tests hand in their own.

#include <QObject>
#include <QString>

namespace kivo {

class LocationSource : public QObject {
    Q_OBJECT
public:
    enum class Failure {
        accessDenied, // the desktop refused this program the position
        closed,       // the source went away or was switched off
        timeout,      // no fix within the request's time
        other,
    };
    Q_ENUM(Failure)

    using QObject::QObject;

    // Whether a source exists at all; without one, locating is off.
    virtual bool isAvailable() const = 0;
    // Asks for one fix within `timeoutMs`; the answer is positionUpdated or
    // failed, later, never from inside this call.
    virtual void requestUpdate(int timeoutMs) = 0;

Q_SIGNALS:
    void positionUpdated(double latitude, double longitude);
    void failed(kivo::LocationSource::Failure failure, const QString& description);
};

} // namespace kivo
