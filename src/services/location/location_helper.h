#pragma once

// The one source of the user's own position: one fix per request, reported
// as observable state (coordinate, address, error text, whether a fix is
// under way, whether only the desktop's settings can help). It sends
// nothing anywhere. The desktop has no reverse geocoding here, so the
// address stays its fallback, "当前位置".

#include "services/location/location_source.h"

#include <QByteArray>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kivo {

class LocationHelper : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasCoordinate READ hasCoordinate NOTIFY coordinateChanged)
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool isLocating READ isLocating NOTIFY isLocatingChanged)
    Q_PROPERTY(bool needsSettings READ needsSettings NOTIFY needsSettingsChanged)

public:
    struct Options {
        // Milliseconds of a monotonic clock; fetchCoordinate's deadline runs
        // on it.
        std::function<qint64()> clock;
        // How long one attempt of the source may take.
        std::chrono::milliseconds attemptTimeout{10000};
        std::chrono::milliseconds pollInterval{100};
    };

    // Starts a program with arguments; false when it could not be started.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    static QString servicesOffText();
    static QString deniedText();
    // What the sheet says when no settings program could be opened.
    static QString settingsUnavailableText();
    static QString fallbackAddress() { return QStringLiteral("当前位置"); }
    // The desktop's location settings: one known program and its page.
    static constexpr const char* kSettingsProgram = "gnome-control-center";
    static constexpr const char* kSettingsPage = "location";

    // `source` may be null: then locating is off.
    explicit LocationHelper(std::unique_ptr<LocationSource> source, QObject* parent = nullptr);
    LocationHelper(std::unique_ptr<LocationSource> source, Options options,
                   QObject* parent = nullptr);
    ~LocationHelper() override;

    // Latitude in x, longitude in y, degrees.
    const std::optional<QPointF>& coordinate() const { return m_coordinate; }
    bool hasCoordinate() const { return m_coordinate.has_value(); }
    QString address() const { return m_address; }
    // Empty while there is no failure to show.
    QString error() const { return m_error; }
    bool isLocating() const { return m_isLocating; }
    bool needsSettings() const { return m_needsSettings; }
    // Whether an attempt that timed out waits to be asked again.
    bool retryPending() const { return m_retry.isActive(); }

    // Starts or restarts one fix; the outcome arrives in the state.
    void request();
    // Requests a fix and waits for it up to `timeout`: the fix, else nothing
    // once the deadline passes, once only the settings can help, or once
    // this object is gone.
    QCoro::Task<std::optional<QPointF>> fetchCoordinate(std::chrono::milliseconds timeout);

    // Opens the desktop's location settings when its program exists; else
    // nothing. The launcher may be replaced (tests, other desktops).
    static bool openLocationSettings();
    static void setSettingsLauncher(Launcher launcher);
    // The small map picture sent with a static location: 240 × 120, pale
    // green with "位置" in the middle, as PNG; empty when encoding fails.
    static QByteArray mapPlaceholderPNG();

Q_SIGNALS:
    void coordinateChanged();
    void addressChanged();
    void errorChanged();
    void isLocatingChanged();
    void needsSettingsChanged();

private:
    void startAttempt();
    void onPosition(double latitude, double longitude);
    void onFailure(LocationSource::Failure failure, const QString& description);
    void setCoordinate(std::optional<QPointF> value);
    void setError(const QString& text);
    void setLocating(bool on);
    void setNeedsSettings(bool on);
    qint64 now() const;

    std::unique_ptr<LocationSource> m_source;
    Options m_options;
    std::optional<QPointF> m_coordinate;
    QString m_address = fallbackAddress();
    QString m_error;
    bool m_isLocating = false;
    bool m_needsSettings = false;
    qint64 m_attemptStartedAt = 0;
    // Asks again after an attempt whose time ran out; it ends with this
    // object, so a helper that is gone asks nothing more.
    QTimer m_retry;
};

} // namespace kivo
