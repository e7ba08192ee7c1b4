/*
 * Tests the update installer's download, naming, unpacking and reveal steps against a local fake
 * server, with small byte limits so that caps can be crossed with small payloads. Each test first
 * runs init(), which resets the fixture, removes the download folder and rebuilds the options. The
 * helpers then send requests through download() or downloadAndOpen(), or write a zip straight into
 * the download folder and call prepareForInstall. Results are checked through the returned path,
 * the error text, the progress calls, the reveal calls and the files left on disk.
 */
#include "fakezorq/zip_maker.h"
#include "platform/fake_file_revealer.h"
#include "services/update/app_update_installer.h"
#include "storage/secret_store.h"
#include "support/api_fixture.h"
#include "support/task_runner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kivo;
using namespace kivo::AppUpdateInstaller;
using fakezorq::makeZip;
using fakezorq::Reply;
using fakezorq::ZipEntry;

namespace {

// Every path below the folder, relative, sorted.
QStringList treeOf(const QString& folder) {
    // Hidden and System are included so that dotfiles and leftover part files also count toward
    // the tree.
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(QDir(folder).relativeFilePath(it.next()));
    paths.sort();
    return paths;
}

QString installErrorText(const test::TaskOutcome<QString>& outcome) {
    // An InstallError's own text comes first; otherwise it falls back to the APIError text, which
    // is "<no APIError>" when neither was thrown.
    if (const auto error = outcome.errorAs<InstallError>()) return error->localizedDescription();
    return test::apiErrorText(outcome);
}

} // namespace

class TestAppUpdateInstaller : public QObject {
    Q_OBJECT

    test::APIFixture m_api;
    // Rebuilt in init() for each test; single tests change fields before calling download().
    Options m_options;

    QUrl url(const QString& path, const QString& host = QStringLiteral("127.0.0.1")) const {
        // Keeps the server's scheme and port but replaces the host and path, so the same server
        // can be reached under another host name.
        QUrl url = m_api.server.baseUrl();
        url.setHost(host);
        url.setPath(path);
        return url;
    }

    test::TaskOutcome<QString> download(const QUrl& from, QList<double>* progress = nullptr) {
        Progress report;
        // With no list, report stays an empty Progress, so these downloads run with no progress
        // callback at all.
        if (progress) report = [progress](double p) { progress->append(p); };
        return test::runTask(AppUpdateInstaller::download(from, report, m_options));
    }

    QString prepared(const QList<ZipEntry>& entries,
                     const QString& name = QStringLiteral("p.zip")) {
        const QString path = downloadFolder() + u'/' + name;
        QFile file(path);
        // An empty return makes the caller's comparison fail instead of unpacking a missing file.
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(makeZip(entries));
        file.close();
        return prepareForInstall(path, m_options);
    }

private Q_SLOTS:
    // The server starts once for the whole case; init() only clears its routes and requests.
    void initTestCase() { QVERIFY(m_api.start()); }

    void init() {
        m_api.reset();
        QDir(downloadFolder()).removeRecursively();
        m_options = Options();
        m_options.allowLoopbackHTTP = true;
        // Limits used below: download 4 MiB, one entry 1 MiB, all unpacked entries 2 MiB, and 8
        // entries. For example, a 5 MiB body crosses the first cap, and three 900 KiB entries pass
        // the per-entry cap but sum to 2700 KiB, which crosses the 2048 KiB total.
        m_options.maxDownloadBytes = 4 << 20;
        m_options.maxEntryBytes = 1 << 20;
        m_options.maxUnpackedBytes = 2 << 20;
        m_options.maxEntries = 8;
    }

    void theExtensionIsReducedToLettersAndDigits_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("zip") << "Kivo-2.0.zip"
                             << "zip";
        QTest::newRow("capitals kept") << "Kivo.ZIP"
                                       << "ZIP";
        QTest::newRow("no dot") << "Kivo"
                                << "pkg";
        // A name ending in a dot, like one with no dot, falls back to "pkg".
        QTest::newRow("trailing dot") << "Kivo."
                                      << "pkg";
        // The text after the last dot is "/evil"; the slash is dropped, so no path can reach the
        // file name.
        QTest::newRow("path after the dot") << "a.b/../../evil"
                                            << "evil";
        // Sixteen letters are cut to the first ten.
        QTest::newRow("long") << "x.abcdefghijklmnop"
                              << "abcdefghij";
        QTest::newRow("only symbols") << "x.$%/"
                                      << "pkg";
        QTest::newRow("non-ASCII letters dropped") << "x.zïp"
                                                   << "zp";
    }

    void theExtensionIsReducedToLettersAndDigits() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        // safeExtension is compared on its own here; the download tests below check that the
        // downloaded file's suffix follows the same rules.
        QCOMPARE(safeExtension(name), extension);
    }

    void downloadsIntoThePrivateFolderUnderAUniqueName() {
        m_api.server.setReply(QStringLiteral("/dl/Kivo-2.0.dmg"),
                              Reply::raw(200, "disk image", "application/octet-stream"));
        QList<double> progress;
        const auto first = download(url(QStringLiteral("/dl/Kivo-2.0.dmg")), &progress);
        const auto second = download(url(QStringLiteral("/dl/Kivo-2.0.dmg")));
        QVERIFY(first.value && second.value);
        // Two downloads of the same URL must not overwrite each other.
        QVERIFY(*first.value != *second.value);
        QCOMPARE(QFileInfo(*first.value).absolutePath(), downloadFolder());
        QVERIFY(QFileInfo(*first.value).fileName().startsWith(u"kivo-update-"));
        QCOMPARE(QFileInfo(*first.value).suffix(), QStringLiteral("dmg"));
        QFile file(*first.value);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("disk image"));
        // A body this small reports progress only once, at completion.
        QCOMPARE(progress, QList<double>{1.0});
        // The folder must not be readable by group or others.
        QCOMPARE(QFileInfo(downloadFolder()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        // Nothing but the two downloads: no part file left behind.
        QCOMPARE(treeOf(downloadFolder()).size(), 2);
    }

    void theServersSuggestedNameGivesTheExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("suffix");
        // The name comes from the header, not the URL path "/dl/get", and its case is kept.
        QTest::newRow("header") << "/dl/get" << QByteArray("attachment; filename=\"Kivo.ZIP\"")
                                << "ZIP";
        QTest::newRow("extended header")
            << "/dl/get" << QByteArray("attachment; filename*=UTF-8''%E6%9B%B4%E6%96%B0.pkg")
            << "pkg";
        QTest::newRow("URL without extension") << "/dl/Kivo" << QByteArray() << "pkg";
        // As with safeExtension, the text after the last dot is "bashrc", so the traversal in the
        // header never reaches the path.
        QTest::newRow("hostile header")
            << "/dl/get" << QByteArray("attachment; filename=\"x.sh/../../../.bashrc\"")
            << "bashrc";
    }

    void theServersSuggestedNameGivesTheExtension() {
        QFETCH(QString, path);
        QFETCH(QByteArray, disposition);
        QFETCH(QString, suffix);
        Reply reply = Reply::raw(200, "package", "application/octet-stream");
        if (!disposition.isEmpty()) reply.withHeader("Content-Disposition", disposition);
        m_api.server.setReply(path, reply);
        const auto outcome = download(url(path));
        QVERIFY(outcome.value);
        QCOMPARE(QFileInfo(*outcome.value).suffix(), suffix);
        QCOMPARE(QFileInfo(*outcome.value).absolutePath(), downloadFolder());
    }

    void failuresLeaveNoFileAndNoProgress_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("404") << Reply::raw(404, "not here") << "下载失败：HTTP 404";
        QTest::newRow("empty") << Reply::raw(200, "") << "下载文件为空";
        // A 5 MiB body against the 4 MiB cap.
        QTest::newRow("past the cap")
            << Reply::raw(200, QByteArray(5 << 20, 'x'), "application/zip") << "下载失败：文件过大";
    }

    void failuresLeaveNoFileAndNoProgress() {
        QFETCH(Reply, reply);
        QFETCH(QString, error);
        m_api.server.setReply(QStringLiteral("/dl/p.zip"), reply);
        QList<double> progress;
        const auto outcome = download(url(QStringLiteral("/dl/p.zip")), &progress);
        QVERIFY(!outcome.value);
        QCOMPARE(installErrorText(outcome), error);
        // A failed download must not report any progress, not even partial progress.
        QVERIFY(progress.isEmpty());
        // Holds for all three rows, including the oversize body whose partial bytes were written
        // before the cap was reached.
        QCOMPARE(treeOf(downloadFolder()), QStringList());
    }

    void onlyHTTPSIsFetched_data() {
        QTest::addColumn<QUrl>("from");
        QTest::addColumn<bool>("allowLoopback");
        QTest::newRow("http elsewhere") << QUrl(QStringLiteral("http://example.com/p.zip")) << true;
        QTest::newRow("ftp") << QUrl(QStringLiteral("ftp://127.0.0.1/p.zip")) << true;
        QTest::newRow("file") << QUrl(QStringLiteral("file:///etc/passwd")) << true;
        // Plain HTTP to loopback is allowed only through allowLoopbackHTTP; port 1 is never
        // reached.
        QTest::newRow("loopback http not allowed")
            << QUrl(QStringLiteral("http://127.0.0.1:1/p.zip")) << false;
    }

    void onlyHTTPSIsFetched() {
        QFETCH(QUrl, from);
        QFETCH(bool, allowLoopback);
        m_options.allowLoopbackHTTP = allowLoopback;
        const auto outcome = download(from);
        QCOMPARE(installErrorText(outcome), QStringLiteral("更新地址无效"));
        // Each of these addresses is refused before any request reaches the server.
        QCOMPARE(m_api.server.requests().size(), 0);
    }

    void aRedirectMayNotStepDownToPlainHTTP() {
        m_api.server.setReply(
            QStringLiteral("/dl/p.zip"),
            Reply::raw(302, "").withHeader("Location", "http://example.com/p.zip"));
        // The redirect target is checked like the first URL, so an HTTPS-to-HTTP step gets the
        // same invalid-address error.
        QCOMPARE(installErrorText(download(url(QStringLiteral("/dl/p.zip")))),
                 QStringLiteral("更新地址无效"));
        QCOMPARE(treeOf(downloadFolder()), QStringList());
    }

    void theCookieGoesOnlyToTheAPIHost() {
        SecretStore::setValue(QString::fromLatin1(CookieStore::tokenKey), QStringLiteral("t1"));
        const QByteArray other = "http://localhost:" + QByteArray::number(m_api.server.httpPort());
        m_api.server.setReply(QStringLiteral("/dl/p.pkg"),
                              Reply::raw(302, "").withHeader("Location", other + "/cdn/p.pkg"));
        m_api.server.setReply(QStringLiteral("/cdn/p.pkg"), Reply::raw(200, "package"));
        QVERIFY(download(url(QStringLiteral("/dl/p.pkg"))).value);

        const auto own = m_api.server.requests(QStringLiteral("/dl/p.pkg"));
        QCOMPARE(own.size(), 1);
        // The session token stored above goes out as the cookie only to the configured API host,
        // together with the device headers.
        QCOMPARE(own.first().header("Cookie"), QByteArray("zorq_session=t1"));
        QVERIFY(own.first().hasHeader("zorq-imei"));
        QVERIFY(own.first().hasHeader("zorq-deviceinfo"));
        QVERIFY(own.first().header("User-Agent").startsWith("KivoIM-macOS/"));

        const auto elsewhere = m_api.server.requests(QStringLiteral("/cdn/p.pkg"));
        QCOMPARE(elsewhere.size(), 1);
        // After the redirect the cookie and device headers are dropped, but the User-Agent is
        // still sent.
        QVERIFY(!elsewhere.first().hasHeader("Cookie"));
        QVERIFY(!elsewhere.first().hasHeader("zorq-imei"));
        QVERIFY(elsewhere.first().header("User-Agent").startsWith("KivoIM-macOS/"));
    }

    void aNonZipIsShownAsItCame() {
        const QString path = downloadFolder() + QStringLiteral("/kivo-update-1.dmg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK not really");
        file.close();
        // The file has a ".dmg" name, so it is returned as it is even though its bytes start like
        // a zip.
        QCOMPARE(prepareForInstall(path, m_options), path);
    }

    void theInstallerIsPickedFromTheTopLevel_data() {
        QTest::addColumn<QList<ZipEntry>>("entries");
        // The expected path is relative to the unpack folder, whose name is the zip's base name
        // with the extension removed.
        QTest::addColumn<QString>("picked"); // relative to the unpack folder; "" = the folder
        // A package is chosen over a disk image whatever their order in the archive.
        QTest::newRow("package first")
            << QList<ZipEntry>{{"readme.txt", "r"}, {"Kivo.dmg", "d"}, {"Kivo.pkg", "p"}}
            << "Kivo.pkg";
        // A disk image beats an app bundle, and the uppercase extension still matches.
        QTest::newRow("app and disk image") << QList<ZipEntry>{{"Kivo.app/", {}, 040755},
                                                               {"Kivo.app/Contents/x", "x"},
                                                               {"Kivo.DMG", "d"}}
                                            << "Kivo.DMG";
        QTest::newRow("app alone") << QList<ZipEntry>{{"Kivo.app/Contents/x", "x"}} << "Kivo.app";
        // With no installer at the top level, the unpack folder itself is returned.
        QTest::newRow("ordinary folder") << QList<ZipEntry>{{"docs/a.txt", "a"}} << "";
        // Subfolders are not searched, so "sub/Kivo.pkg" is not picked.
        QTest::newRow("installer in a subfolder")
            << QList<ZipEntry>{{"sub/Kivo.pkg", "p"}, {"notes.txt", "n"}} << "";
        QTest::newRow("hidden package skipped")
            << QList<ZipEntry>{{".hidden.pkg", "p"}, {"Kivo.dmg", "d"}} << "Kivo.dmg";
    }

    void theInstallerIsPickedFromTheTopLevel() {
        QFETCH(QList<ZipEntry>, entries);
        QFETCH(QString, picked);
        const QString folder = downloadFolder() + QStringLiteral("/kivo-update-7");
        // The uppercase ".ZIP" is still unpacked, into "kivo-update-7".
        const QString result = prepared(entries, QStringLiteral("kivo-update-7.ZIP"));
        QCOMPARE(result, picked.isEmpty() ? folder : folder + u'/' + picked);
        // Only the zip and its folder: no staging folder stays behind.
        QCOMPARE(
            QDir(downloadFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("kivo-update-7"), QStringLiteral("kivo-update-7.ZIP")}));
    }

    void unpackedFilesAreNeverExecutable() {
        // The entry carries an executable regular-file mode; the default name p.zip unpacks into
        // the folder "p".
        prepared({{"run.sh", "#!/bin/sh\n", 0100755}});
        const QFileInfo info(downloadFolder() + QStringLiteral("/p/run.sh"));
        QVERIFY(info.exists());
        QVERIFY(!info.isExecutable());
    }

    void hostileArchivesAreRefusedWhole_data() {
        QTest::addColumn<QByteArray>("archive");
        const ZipEntry fine{"Kivo.pkg", "p"};
        QTest::newRow("zip-slip") << makeZip({fine, {"../../escaped.txt", "x"}});
        QTest::newRow("dot-dot inside") << makeZip({fine, {"a/../../escaped.txt", "x"}});
        QTest::newRow("backslash slip") << makeZip({fine, {"..\\escaped.txt", "x"}});
        QTest::newRow("absolute") << makeZip({fine, {"/tmp/escaped.txt", "x"}});
        QTest::newRow("drive letter") << makeZip({fine, {"C:/escaped.txt", "x"}});
        // The symlink points at /etc, and the next entry would write through it.
        QTest::newRow("symlink") << makeZip({{"link", "/etc", 0120777}, {"link/passwd", "x"}});
        QTest::newRow("symlink alone") << makeZip({fine, {"Kivo.app", "/usr/bin", 0120777}});
        QTest::newRow("fifo") << makeZip({fine, {"pipe", "", 010644}});
        // A 3 MiB entry crosses the 1 MiB per-entry cap.
        QTest::newRow("bomb: one entry") << makeZip({fine, {"zeros", QByteArray(3 << 20, '\0')}});
        QTest::newRow("bomb: the whole") << makeZip({{"a", QByteArray(900 << 10, '\0')},
                                                     {"b", QByteArray(900 << 10, '\0')},
                                                     {"c", QByteArray(900 << 10, '\0')}});
        QList<ZipEntry> many;
        // Nine entries, one more than maxEntries.
        for (int i = 0; i < 9; ++i)
            many.append({QStringLiteral("f%1").arg(i), "x"});
        QTest::newRow("too many entries") << makeZip(many);
        // A zip signature followed by no valid structure.
        QTest::newRow("not a zip") << QByteArray("PK\x03\x04 but nothing else");
    }

    void hostileArchivesAreRefusedWhole() {
        QFETCH(QByteArray, archive);
        // Guards against makeZip returning nothing, which would test the empty-download error
        // instead.
        QVERIFY(!archive.isEmpty());
        m_api.server.setReply(QStringLiteral("/dl/p.zip"),
                              Reply::raw(200, archive, "application/zip"));
        FakeFileRevealer revealer;
        const auto outcome = test::runTask(
            downloadAndOpen(url(QStringLiteral("/dl/p.zip")), revealer, {}, m_options));

        // Every row fails with the same unpack-failure text.
        QCOMPARE(outcome.errorAs<InstallError>().value().localizedDescription(),
                 QStringLiteral("下载失败：解压失败"));
        QVERIFY(revealer.revealed().isEmpty());
        // The download alone stays: no unpack folder, no staging, nothing
        // written beside or above the folder.
        const QStringList left = treeOf(downloadFolder());
        QCOMPARE(left.size(), 1);
        QVERIFY(left.first().endsWith(u".zip"));
        // The escape targets are checked relative to both the download folder and the temp folder.
        QVERIFY(!QFileInfo::exists(downloadFolder() + QStringLiteral("/../escaped.txt")));
        QVERIFY(!QFileInfo::exists(QDir::tempPath() + QStringLiteral("/escaped.txt")));
    }

    void aNormalArchiveIsUnpackedAndItsInstallerShown() {
        const QByteArray archive =
            makeZip({{"Kivo.app/Contents/Info.plist", "<plist/>"}, {"Kivo.pkg", "package"}});
        m_api.server.setReply(QStringLiteral("/dl/Kivo-2.0.zip"),
                              Reply::raw(200, archive, "application/zip"));
        FakeFileRevealer revealer;
        QList<double> progress;
        // Progress is reported through downloadAndOpen's own callback.
        const auto outcome = test::runTask(downloadAndOpen(
            url(QStringLiteral("/dl/Kivo-2.0.zip")), revealer,
            [&progress](double p) { progress.append(p); }, m_options));

        QVERIFY(outcome.value);
        QCOMPARE(progress, QList<double>{1.0});
        QCOMPARE(revealer.revealed().size(), 1);
        const QFileInfo shown(revealer.revealed().first());
        // The package is revealed rather than the app bundle beside it.
        QCOMPARE(shown.fileName(), QStringLiteral("Kivo.pkg"));
        // The revealed file sits in the unpack folder, one level below the download folder.
        QCOMPARE(QFileInfo(shown.absolutePath()).absolutePath(), downloadFolder());
        QFile file(shown.absoluteFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("package"));
    }
};

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(TestAppUpdateInstaller)
#include "test_app_update_installer.moc"
