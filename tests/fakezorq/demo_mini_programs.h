#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace fakezorq {

class FakeZorq;
struct RecordedRequest;

// The mini programs of the demo world: three small packages zipped from
// tests/fakezorq/mini when the world starts, with their icons. "便签" is
// offered as version 1 and, once a client holds version 1, as version 2. The
// "接口演示" program calls the runtime's APIs, among them a request to
// "/myzorq/mini/demo/hello", which answers with a greeting and whether the
// signed-in user's cookie came along.
class DemoMiniPrograms {
public:
    using ViewerOf = std::function<std::optional<QString>(const RecordedRequest&)>;

    static constexpr const char* kWeather = "kivo.demo.weather";
    static constexpr const char* kNotes = "kivo.demo.notes";
    static constexpr const char* kBridge = "kivo.demo.bridge";

    DemoMiniPrograms();

    // Routes the mini-program paths; viewerOf names the signed-in user.
    void install(FakeZorq& http, ViewerOf viewerOf);

    // The package of a program at a version (empty when there is none).
    QByteArray package(const QString& appId, qint64 version) const;
    QList<QJsonObject> listRows() const;

private:
    QHash<QString, QByteArray> m_packages; // "appId@version"
};

} // namespace fakezorq
