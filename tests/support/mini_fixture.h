#pragma once

#include "fakezorq/zip_maker.h"
#include "services/mini_programs/mini_package_manager.h"
#include "storage/app_cache.h"
#include "support/api_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

namespace kivo::test {

// The local server answering the mini-program catalogue, and the package
// folders of a private test home.
struct MiniFixture : APIFixture {
    static QString route(const char* path) {
        return APIFixture::route(QString::fromLatin1(path), PathSuffix::zorq);
    }

    // Answers every package download with this archive.
    void servePackage(const QByteArray& zip) {
        server.setReply(route("/mini/downloadPackage"),
                        fakezorq::Reply::raw(200, zip, "application/zip"));
    }
    void answerCheckUpdate(const QJsonObject& data) {
        server.setReply(route("/mini/checkUpdate"), fakezorq::Reply::success(data));
    }
    // The versionCode each download asked for ("" when it named none).
    QStringList downloadedVersions() const {
        QStringList versions;
        for (const auto& request : server.requests(route("/mini/downloadPackage")))
            versions.append(QUrlQuery(QString::fromUtf8(request.query))
                                .queryItemValue(QStringLiteral("versionCode")));
        return versions;
    }

    static QString appFolder(const QString& appId) { return MiniPackageManager::appFolder(appId); }
    static void makeFile(const QString& path, const QByteArray& data = "x") {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(data);
    }
    // Every path below the folder, relative and sorted; folders end in "/".
    static QStringList treeOf(const QString& folder) {
        QStringList paths;
        QDirIterator it(folder,
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const bool folderItem = it.fileInfo().isDir() && !it.fileInfo().isSymLink();
            paths.append(QDir(folder).relativeFilePath(path) +
                         (folderItem ? QStringLiteral("/") : QString()));
        }
        paths.sort();
        return paths;
    }
    // A one-page package: index.html plus the given entries.
    static QByteArray simplePackage(const QList<fakezorq::ZipEntry>& more = {}) {
        QList<fakezorq::ZipEntry> entries{{QStringLiteral("index.html"), "<p>hi</p>"}};
        entries.append(more);
        return fakezorq::makeZip(entries);
    }
};

} // namespace kivo::test
