/*
 * Adapts Qt Positioning's QGeoPositionInfoSource to LocationSource. Its position and error signals
 * are relayed as positionUpdated and failed. Errors map onto the helper's four failure kinds.
 * fromSettings picks an NMEA file replay when the setting names one, else the default source. A
 * null position source yields an object that reports itself unavailable.
 */
#include "services/location/qt_location_source.h"

#include "settings/user_defaults.h"
#include "util/log.h"

#include <QFileInfo>
#include <QGeoPositionInfoSource>
#include <QUrl>
#include <QVariantMap>

namespace kivo {

namespace {

// Only these three errors have a kind of their own. Every other error becomes Failure::other,
// which the helper shows with the text below.
LocationSource::Failure failureOfPositionError(QGeoPositionInfoSource::Error error) {
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        return LocationSource::Failure::accessDenied;
    case QGeoPositionInfoSource::ClosedError:
        return LocationSource::Failure::closed;
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return LocationSource::Failure::timeout;
    default:
        return LocationSource::Failure::other;
    }
}

QString positionErrorText(QGeoPositionInfoSource::Error error) {
    switch (error) {
    case QGeoPositionInfoSource::UnknownSourceError:
        return QStringLiteral("未知的定位来源错误");
    default:
        // The error's numeric value goes into the text.
        return QStringLiteral("定位来源出错（%1）").arg(int(error));
    }
}

} // namespace

QtLocationSource::QtLocationSource(QGeoPositionInfoSource* source, QObject* parent)
    : LocationSource(parent)
    , m_source(source) {
    // A null source is left unconnected; isAvailable then reports false and requestUpdate does
    // nothing.
    if (!m_source) return;
    // Reparenting ties the Qt source's lifetime to this object.
    m_source->setParent(this);
    m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
            [this](const QGeoPositionInfo& info) {
                const QGeoCoordinate c = info.coordinate();
                // Fixes without a valid coordinate are dropped without any signal, so the caller
                // keeps waiting for a later answer or a timeout.
                if (!c.isValid()) return;
                Q_EMIT positionUpdated(c.latitude(), c.longitude());
            });
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error error) {
                Q_EMIT failed(failureOfPositionError(error), positionErrorText(error));
            });
}

std::unique_ptr<LocationSource> QtLocationSource::fromSettings() {
    // The value is trimmed, so a setting that holds only spaces counts as unset.
    const QString file = UserDefaults::stringValue(QString::fromLatin1(kNmeaFileKey)).trimmed();
    if (!file.isEmpty()) return nmeaReplay(file);
    // createDefaultSource may give no source at all; the result is then an unavailable source
    // rather than a null pointer.
    return std::make_unique<QtLocationSource>(QGeoPositionInfoSource::createDefaultSource(nullptr));
}

std::unique_ptr<LocationSource> QtLocationSource::nmeaReplay(const QString& path) {
    const QFileInfo info(path);
    QGeoPositionInfoSource* source = nullptr;
    if (info.isFile() && info.isReadable()) {
        const QVariantMap parameters{{QStringLiteral("nmea.source"),
                                      QUrl::fromLocalFile(info.absoluteFilePath()).toString()}};
        source = QGeoPositionInfoSource::createSource(QStringLiteral("nmea"), parameters, nullptr);
    }
    // Even on failure an object is returned, one that is simply unavailable.
    if (!source) logLine(QStringLiteral("[location] no NMEA replay for ") + path);
    return std::make_unique<QtLocationSource>(source);
}

bool QtLocationSource::isAvailable() const {
    return m_source != nullptr;
}

void QtLocationSource::requestUpdate(int timeoutMs) {
    if (m_source) m_source->requestUpdate(timeoutMs);
}

} // namespace kivo
