#pragma once

// The desktop's position source on Qt Positioning: the NMEA replay named by
// "kivo.location.nmeaFile" when that setting is set (the demo profile), else
// the desktop's default source, if it has one.

#include "services/location/location_source.h"

#include <memory>

class QGeoPositionInfoSource;

namespace kivo {

class QtLocationSource : public LocationSource {
    Q_OBJECT
public:
    static constexpr const char* kNmeaFileKey = "kivo.location.nmeaFile";

    // Takes ownership of `source`; a null source is an unavailable one.
    explicit QtLocationSource(QGeoPositionInfoSource* source, QObject* parent = nullptr);

    // The source the settings name (see above).
    static std::unique_ptr<LocationSource> fromSettings();
    // An NMEA replay of the file at `path`; unavailable when the plugin or
    // the file is missing.
    static std::unique_ptr<LocationSource> nmeaReplay(const QString& path);

    bool isAvailable() const override;
    void requestUpdate(int timeoutMs) override;

private:
    QGeoPositionInfoSource* m_source = nullptr;
};

} // namespace kivo
