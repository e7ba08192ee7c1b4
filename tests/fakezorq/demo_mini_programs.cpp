/*
 * Serves the demo mini programs: packages built once in the constructor by zipping the built-in
 * resource folders, a fixed catalogue, an update check, package download, a greeting route that
 * reports whether a signed-in viewer was found, and icons drawn on first request. The constructor
 * fills m_packages keyed "appId@version", and package() and the download route read from it.
 * listRows feeds both the catalogue reply and the icon routes, so each listed program gets an icon
 * path. The catalogue reply is built once, when install runs.
 */
#include "fakezorq/demo_mini_programs.h"

#include "fakezorq/fake_zorq.h"
#include "fakezorq/zip_maker.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>
#include <QUrlQuery>

namespace fakezorq {

namespace {

// No suffix is added here; callers include it in the path where the route has one.
QString miniApi(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path);
}

// For example, "kivo.demo.notes@2".
QString key(const QString& appId, qint64 version) {
    return appId + u'@' + QString::number(version);
}

// The files below a folder of the built-in demo sources, as zip entries.
QList<ZipEntry> folderEntries(const QString& folder) {
    // Entry names are paths relative to the folder root, subfolders included; files that cannot be
    // opened are skipped.
    const QString root = QStringLiteral(":/demo-mini/") + folder;
    QList<ZipEntry> entries;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        entries.append({QDir(root).relativeFilePath(path), file.readAll()});
    }
    // Sorting by name makes the zip's entry order independent of the order in which the iterator
    // finds the files.
    std::sort(entries.begin(), entries.end(),
              [](const ZipEntry& a, const ZipEntry& b) { return a.name < b.name; });
    return entries;
}

// A rounded tile in the program's colour with a simple drawing on it; drawn
// without text, so that no font is needed.
QByteArray drawIcon(const QString& appId) {
    constexpr int kSize = 168;
    // A 168-pixel square that stays transparent outside the painted shapes, drawn with
    // antialiasing.
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Blue for weather and for any other id, yellow for notes, green for bridge; the gradient
    // lightens the top edge.
    QColor tile(80, 140, 220);
    if (appId == QLatin1StringView(DemoMiniPrograms::kNotes)) tile = QColor(240, 190, 60);
    if (appId == QLatin1StringView(DemoMiniPrograms::kBridge)) tile = QColor(5, 173, 138);
    QLinearGradient fill(0, 0, 0, kSize);
    fill.setColorAt(0, tile.lighter(120));
    fill.setColorAt(1, tile);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRect(0, 0, kSize, kSize);
    painter.setBrush(Qt::white);
    if (appId == QLatin1StringView(DemoMiniPrograms::kWeather)) {
        painter.setBrush(QColor(255, 214, 90));
        painter.drawEllipse(QPointF(66, 66), 30, 30);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(84, 108), 30, 22);
        painter.drawEllipse(QPointF(112, 100), 26, 26);
        painter.drawRoundedRect(QRectF(60, 100, 84, 30), 15, 15);
    } else if (appId == QLatin1StringView(DemoMiniPrograms::kNotes)) {
        painter.drawRoundedRect(QRectF(44, 34, 80, 100), 10, 10);
        painter.setBrush(tile);
        // Four bars 18 pixels apart; the last is 32 wide instead of 52.
        for (int i = 0; i < 4; ++i)
            painter.drawRoundedRect(QRectF(58, 56 + i * 18, i == 3 ? 32 : 52, 6), 3, 3);
    } else {
        // Bridge and any other id get a thick white line joining two circles.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 12, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(62, 62), QPointF(106, 106));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(56, 56), 22, 22);
        painter.drawEllipse(QPointF(112, 112), 22, 22);
    }
    // The painter is ended before the image is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded as PNG in memory; these bytes are what the icon route serves.
    image.save(&buffer, "PNG");
    return bytes;
}

// For example, "/demo/mini/kivo.demo.weather.png", the path that listRows advertises and install
// routes.
QString iconPath(const QString& appId) {
    return QStringLiteral("/demo/mini/") + appId + QStringLiteral(".png");
}

} // namespace

// Notes is the only program with two versions.
DemoMiniPrograms::DemoMiniPrograms() {
    m_packages.insert(key(QLatin1StringView(kWeather), 1),
                      makeZip(folderEntries(QStringLiteral("weather"))));
    m_packages.insert(key(QLatin1StringView(kNotes), 1),
                      makeZip(folderEntries(QStringLiteral("notes-v1"))));
    m_packages.insert(key(QLatin1StringView(kNotes), 2),
                      makeZip(folderEntries(QStringLiteral("notes-v2"))));
    m_packages.insert(key(QLatin1StringView(kBridge), 1),
                      makeZip(folderEntries(QStringLiteral("bridge"))));
}

QByteArray DemoMiniPrograms::package(const QString& appId, qint64 version) const {
    // Returns an empty array for an unknown program or version, which the download route turns
    // into a failure.
    return m_packages.value(key(appId, version));
}

// Every row reports versionCode 1, notes included, so a client starts at 1 and learns of version 2
// only through checkUpdate.
QList<QJsonObject> DemoMiniPrograms::listRows() const {
    const auto row = [](const char* appId, const char* name, const char* desc,
                        const char* versionName) {
        const QString id = QString::fromLatin1(appId);
        return QJsonObject{{"appId", id},
                           {"name", QString::fromUtf8(name)},
                           {"desc", QString::fromUtf8(desc)},
                           {"iconUrl", iconPath(id)},
                           {"versionCode", 1},
                           {"versionName", QString::fromLatin1(versionName)}};
    };
    return {row(kWeather, "天气小助手", "今天和未来三天的天气", "1.0.0"),
            row(kNotes, "便签", "随手记下要做的事", "1.0.0"),
            row(kBridge, "接口演示", "登录、存储、请求和页面跳转", "0.9.0")};
}

void DemoMiniPrograms::install(FakeZorq& http, ViewerOf viewerOf) {
    // Built once and answered unchanged on both the suffixed and the bare path.
    QJsonArray rows;
    for (const QJsonObject& row : listRows())
        rows.append(row);
    for (const char* path : {"/mini/list.zorq_x", "/mini/list"})
        http.setReply(miniApi(path), Reply::success(rows));

    http.setHandler(miniApi("/mini/checkUpdate.zorq_x"), [](const RecordedRequest& request) {
        const QString appId = request.param(QStringLiteral("appId"));
        // A missing localVersion reads as 0, so a notes client without one is offered version 2.
        // Any other program gets its own version echoed back with needUpdate false.
        const qint64 local = request.param(QStringLiteral("localVersion")).toLongLong();
        // Notes has a second version for whoever holds the first.
        if (appId == QLatin1StringView(kNotes) && local < 2)
            return Reply::success(QJsonObject{{"needUpdate", true}, {"versionCode", 2}});
        return Reply::success(QJsonObject{{"needUpdate", false}, {"versionCode", local}});
    });
    http.setHandler(
        miniApi("/mini/downloadPackage.zorq_x"), [this](const RecordedRequest& request) {
            const QString appId = request.param(QStringLiteral("appId"));
            const QString version = request.param(QStringLiteral("versionCode"));
            // A missing versionCode means version 1; a non-numeric one reads as 0, which has no
            // package.
            const QByteArray bytes = package(appId, version.isEmpty() ? 1 : version.toLongLong());
            if (bytes.isEmpty()) return Reply::failure(QStringLiteral("安装包不存在"));
            return Reply::raw(200, bytes, "application/zip");
        });
    http.setHandler(miniApi("/mini/demo/hello"), [viewerOf](const RecordedRequest& request) {
        // viewerOf may be empty, in which case every request is answered as signed out.
        const std::optional<QString> viewer = viewerOf ? viewerOf(request) : std::nullopt;
        const QString greeting = viewer
                                     ? QStringLiteral("你好，%1！这是演示服务器的回答").arg(*viewer)
                                     : QStringLiteral("你好！请求里没有登录 Cookie");
        // Plain JSON without the success envelope the other routes use.
        return Reply::json(QJsonObject{{"greeting", greeting}, {"signedIn", viewer.has_value()}});
    });
    for (const QJsonObject& row : listRows()) {
        const QString appId = row.value(QStringLiteral("appId")).toString();
        // Each icon has its own cache, filled on the first request for that icon.
        auto picture = std::make_shared<QByteArray>();
        http.setHandler(iconPath(appId), [appId, picture](const RecordedRequest&) {
            if (picture->isEmpty()) *picture = drawIcon(appId);
            return Reply::raw(200, *picture, "image/png");
        });
    }
}

} // namespace fakezorq
