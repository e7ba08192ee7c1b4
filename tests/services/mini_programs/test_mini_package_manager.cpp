// The package store against the local test server: names on disk, the
// installed version, the update check's truth table, normalising, finding
// pages and files, and archives that try to leave their folder.

#include "support/mini_fixture.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace kivo;
using fakezorq::makeZip;
using fakezorq::Reply;
using fakezorq::ZipEntry;
namespace MPM = kivo::MiniPackageManager;

namespace {

// The app id that the install and look-up tests share. Every folder these tests inspect sits under
// MPM::appFolder of this id, and init deletes that folder between tests.
const QString kPackageApp = QStringLiteral("kivo.test.app");

// Builds the catalog entry that ensureInstalled receives. versionCode is the version the caller
// expects; the first-opening test passes 0 and still gets version 1. The default of 1 is the
// version that the archive and description tests expect to see installed.
MiniProgramItem item(qint64 versionCode = 1, const QString& appId = kPackageApp) {
    MiniProgramItem m;
    m.appId = appId;
    m.name = QStringLiteral("测试");
    m.versionCode = versionCode;
    return m;
}

// Version folders sit directly under the app folder and are named by the version text, so
// rootOf(id, "7") and rootOf(id, "007") are two different folders.
QString rootOf(const QString& appId, const QString& version) {
    return MPM::appFolder(appId) + u'/' + version;
}

// The numeric (version) folders of an app, and anything else left there.
QStringList appFolderContent(const QString& appId) {
    // AllEntries together with Hidden also lists hidden staging folders and stray files. An empty
    // list therefore proves that a failed install left nothing behind, and sorting by Name keeps
    // the comparisons stable.
    return QDir(MPM::appFolder(appId))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

// Each test talks to m_mini's local server, which answers the checkUpdate and downloadPackage
// routes. Because init wipes the mini cache, no installed version carries over from one test to
// the next.
class TestMiniPackageManager : public QObject {
    Q_OBJECT

    test::MiniFixture m_mini;

    // Runs the asynchronous ensureInstalled to completion. On success outcome.value holds the
    // installed root; on failure test::apiErrorText reads the error. A default-constructed limits
    // uses whatever InstallLimits sets by default.
    test::TaskOutcome<QString> ensure(const MiniProgramItem& app, MPM::InstallLimits limits = {}) {
        return test::runTask(MPM::ensureInstalled(app, limits));
    }

    // A page root made of the files given, for the look-up tests.
    QString makeRoot(const QStringList& files) {
        // This is always version 1 of kPackageApp. Removing the whole app folder first leaves
        // exactly the given files, with no version folders from earlier rows.
        const QString root = rootOf(kPackageApp, QStringLiteral("1"));
        QDir(MPM::appFolder(kPackageApp)).removeRecursively();
        QDir().mkpath(root);
        // Nested names such as pages/detail.html rely on makeFile creating the folders on the way.
        // The installed-root test also writes into version folders it never made with mkpath.
        for (const QString& file : files)
            test::MiniFixture::makeFile(root + u'/' + file);
        return root;
    }

private Q_SLOTS:
    // Starts the local server once for the whole class. Because this is initTestCase, a failure
    // here stops every test that follows.
    void initTestCase() { QVERIFY(m_mini.start()); }

    // Runs before each test. Deleting the mini cache removes every installed version, so
    // installedVersion starts at 0. The empty checkUpdate answer matches the "empty" row of the
    // update table, which means no download.
    void init() {
        m_mini.reset();
        QDir(AppCache::miniDir()).removeRecursively();
        m_mini.answerCheckUpdate(QJsonObject());
    }

    // Each row gives an app id and the folder name and page host expected for it. "#" asks for the
    // digest form instead of a literal name.
    void namesFollowTheIdOrBecomeADigest_data() {
        QTest::addColumn<QString>("appId");
        QTest::addColumn<QString>("folder"); // "#" for a digest
        QTest::addColumn<QString>("host");
        // "/" becomes "_" and the run of two dots also becomes a single "_", so a/b..c turns into
        // a_b_c.
        QTest::newRow("slash and dots") << "a/b..c"
                                        << "a_b_c"
                                        << "a_b_c";
        // The "/", ".." and "/" each become one underscore, giving x___y, so the parent step no
        // longer leaves any path component.
        QTest::newRow("parent step") << "x/../y"
                                     << "x___y"
                                     << "x___y";
        // The folder keeps the capitals, while the host is lowercased.
        QTest::newRow("capitals stay in the folder") << "Kivo.Demo"
                                                     << "Kivo.Demo"
                                                     << "kivo.demo";
        // The bare parent name becomes "_", which is neither "." nor "..".
        QTest::newRow("two dots") << ".."
                                  << "_"
                                  << "_";
        // A single dot is not collapsed like a pair is, so it falls to the digest.
        QTest::newRow("one dot") << "."
                                 << "#"
                                 << "#";
        QTest::newRow("empty") << ""
                               << "#"
                               << "#";
        QTest::newRow("blank inside") << "a b"
                                      << "#"
                                      << "#";
        QTest::newRow("not ascii") << "测试"
                                   << "#"
                                   << "#";
        QTest::newRow("percent") << "a%2e"
                                 << "#"
                                 << "#";
        QTest::newRow("colon") << "a:80"
                               << "#"
                               << "#";
        QTest::newRow("trailing dot") << "a."
                                      << "#"
                                      << "#";
        // 64 characters is one more than a host label may hold, so the digest is used.
        QTest::newRow("label of 64") << QString(64, u'a') << "#"
                                     << "#";
        // "a." repeated 130 times plus "a" is 261 characters, which is over the 255-byte limit, so
        // the digest is used.
        QTest::newRow("over 255 bytes") << QStringLiteral("a.").repeated(130) + u'a' << "#"
                                        << "#";
        QTest::newRow("NUL") << QString(QChar(0)) + u'a' << "#"
                             << "#";
    }

    void namesFollowTheIdOrBecomeADigest() {
        QFETCH(QString, appId);
        QFETCH(QString, folder);
        QFETCH(QString, host);
        // A digest is an underscore followed by 32 lowercase hex digits. That form is one path
        // component and also a valid host label.
        static const QRegularExpression digest(QStringLiteral("^_[0-9a-f]{32}$"));
        const QString name = MPM::folderName(appId);
        if (folder == u"#") {
            QVERIFY2(digest.match(name).hasMatch(), qPrintable(name));
            // For a digested id the host is exactly the folder name, so the digest serves for
            // both.
            QCOMPARE(MPM::pageHost(appId), name);
            // Another id gives another digest.
            QVERIFY(MPM::folderName(appId + u'x') != name);
        } else {
            QCOMPARE(name, folder);
            QCOMPARE(MPM::pageHost(appId), host);
        }
        // Every name is one path component and a valid host.
        QVERIFY(!name.contains(u'/') && name != u"." && name != u"..");
        // With StrictMode, setHost rejects a bad host and leaves the URL invalid, so this checks
        // that every produced host works under the page scheme. Comparing host() back also shows
        // that no normalisation altered it.
        QUrl url;
        url.setScheme(QStringLiteral("zorq-mp"));
        url.setHost(MPM::pageHost(appId), QUrl::StrictMode);
        QVERIFY(url.isValid());
        QCOMPARE(url.host(), MPM::pageHost(appId));
    }

    // Each row lists folder names to create and the installedVersion expected. Names are compared
    // as numbers: 10 beats 2 even though "2" sorts after "10" as text. "007" reads as 7 and "+5"
    // as 5. A lone "-3" gives -3 rather than 0. Names that are not integers, such as abc, 9.txt
    // and the staging folder, are ignored, as is a value past qint64.
    void theInstalledVersionIsTheHighestNumber_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<qint64>("version");
        QTest::newRow("none") << QStringList() << qint64(0);
        QTest::newRow("numeric order") << QStringList{"2", "10", "abc"} << qint64(10);
        QTest::newRow("leading zeros") << QStringList{"007"} << qint64(7);
        QTest::newRow("signs") << QStringList{"+5", "3"} << qint64(5);
        QTest::newRow("negative only") << QStringList{"-3"} << qint64(-3);
        QTest::newRow("files count too") << QStringList{"9.txt", "4"} << qint64(4);
        QTest::newRow("past 64 bits") << QStringList{"99999999999999999999", "2"} << qint64(2);
        QTest::newRow("staging skipped") << QStringList{".staging-1f", "6"} << qint64(6);
    }

    void theInstalledVersionIsTheHighestNumber() {
        QFETCH(QStringList, names);
        QFETCH(qint64, version);
        for (const QString& name : names)
            QVERIFY(QDir().mkpath(rootOf(kPackageApp, name)));
        QCOMPARE(MPM::installedVersion(kPackageApp), version);
    }

    void theInstalledRootNeedsAPageUnderItsOwnNumber() {
        // Version 7 is written as "007", but installedRoot looks for the page under rootOf(id,
        // "7"), so the 007 page is not found.
        QDir().mkpath(rootOf(kPackageApp, QStringLiteral("007")));
        test::MiniFixture::makeFile(rootOf(kPackageApp, QStringLiteral("007")) + "/index.html");
        // 7 is looked for under "7".
        QCOMPARE(MPM::installedRoot(kPackageApp), std::nullopt);
        // Version 8 is now the highest and holds only readme.txt, so there is still no root.
        test::MiniFixture::makeFile(rootOf(kPackageApp, QStringLiteral("8")) + "/readme.txt");
        QCOMPARE(MPM::installedRoot(kPackageApp), std::nullopt);
        // Version 9 is the highest and has an index.html under its own number, so its folder is
        // the root.
        test::MiniFixture::makeFile(rootOf(kPackageApp, QStringLiteral("9")) + "/index.html");
        QCOMPARE(MPM::installedRoot(kPackageApp), rootOf(kPackageApp, QStringLiteral("9")));
    }

    void aFirstOpeningDownloadsVersionOneAtLeast() {
        m_mini.servePackage(test::MiniFixture::simplePackage());
        // versionCode 0 is raised to 1. Version 1 is the one downloaded and the folder returned.
        const auto outcome = ensure(item(0));
        QCOMPARE(outcome.value, rootOf(kPackageApp, QStringLiteral("1")));
        QCOMPARE(m_mini.downloadedVersions(), QStringList{"1"});
        // With nothing installed, no update check is made; the download happens directly.
        QCOMPARE(m_mini.server.callCount(test::MiniFixture::route("/mini/checkUpdate")), 0);
        QVERIFY(QFileInfo::exists(*outcome.value + "/index.html"));
        // The archive lived only while it was unpacked.
        QCOMPARE(QDir(AppCache::miniDir()).entryList(QDir::Files), QStringList());
    }

    // Version 1 is installed first and the item asks for 3. Each row gives a checkUpdate answer,
    // the versions downloaded and the folder that opens. Only the string "1", the number 1 and
    // true count as yes; "true" as text and 2 do not. A versionCode in the answer overrides the
    // item's 3. With versionCode 0, the download is requested with an empty version and the
    // installed 1 still opens.
    void theUpdateAnswerDecides_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QStringList>("downloads");
        QTest::addColumn<QString>("root");
        const QStringList none;
        QTest::newRow("\"1\" with a version")
            << QJsonObject{{"needUpdate", "1"}, {"versionCode", 4}} << QStringList{"4"} << "4";
        QTest::newRow("1.0") << QJsonObject{{"needUpdate", 1.0}, {"versionCode", 5}}
                             << QStringList{"5"} << "5";
        QTest::newRow("true without a version")
            << QJsonObject{{"needUpdate", true}} << QStringList{"3"} << "3";
        QTest::newRow("version 0")
            << QJsonObject{{"needUpdate", true}, {"versionCode", 0}} << QStringList{""} << "1";
        QTest::newRow("\"true\" as text") << QJsonObject{{"needUpdate", "true"}} << none << "1";
        QTest::newRow("false") << QJsonObject{{"needUpdate", false}} << none << "1";
        QTest::newRow("2") << QJsonObject{{"needUpdate", 2}} << none << "1";
        QTest::newRow("empty") << QJsonObject() << none << "1";
    }

    void theUpdateAnswerDecides() {
        QFETCH(QJsonObject, answer);
        QFETCH(QStringList, downloads);
        QFETCH(QString, root);
        // install unpacks an archive straight into a version folder, without the server, and
        // returns that folder.
        QCOMPARE(MPM::install(test::MiniFixture::simplePackage(), kPackageApp, 1),
                 rootOf(kPackageApp, QStringLiteral("1")));
        m_mini.answerCheckUpdate(answer);
        m_mini.servePackage(test::MiniFixture::simplePackage());
        const auto outcome = ensure(item(3));
        QCOMPARE(outcome.value, rootOf(kPackageApp, root));
        QCOMPARE(m_mini.downloadedVersions(), downloads);
        const auto check = m_mini.server.requests(test::MiniFixture::route("/mini/checkUpdate"));
        QCOMPARE(check.size(), 1);
        // The check sends the installed version, 1, as localVersion, and never the item's 3.
        QCOMPARE(check.first().param(QStringLiteral("localVersion")), QStringLiteral("1"));
        // No downloaded archive is left in the mini folder by any row.
        QCOMPARE(QDir(AppCache::miniDir()).entryList(QDir::Files), QStringList());
    }

    void aFailedUpdateCheckRunsWhatIsInstalled() {
        MPM::install(test::MiniFixture::simplePackage(), kPackageApp, 2);
        // The first checkUpdate call fails with status 500. ensureInstalled then opens the
        // installed version 2 without downloading, even though the item asks for 9.
        m_mini.server.failNth(test::MiniFixture::route("/mini/checkUpdate"), 1, 500);
        QCOMPARE(ensure(item(9)).value, rootOf(kPackageApp, QStringLiteral("2")));
        QCOMPARE(m_mini.downloadedVersions(), QStringList());
    }

    void aHigherFolderWithoutAPageIsDownloadedAgainAtTheFallback() {
        MPM::install(test::MiniFixture::simplePackage(), kPackageApp, 1);
        // Folder 5 is the highest number but has no page, so no usable installed root exists. The
        // catalog version 2 is downloaded instead of opening 1.
        test::MiniFixture::makeFile(rootOf(kPackageApp, QStringLiteral("5")) + "/notes.txt");
        m_mini.servePackage(test::MiniFixture::simplePackage());
        QCOMPARE(ensure(item(2)).value, rootOf(kPackageApp, QStringLiteral("2")));
        QCOMPARE(m_mini.downloadedVersions(), QStringList{"2"});
    }

    // Bodies of 0 and 1 bytes, both served with a zip content type.
    void shortAnswersAreNoPackage_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("P");
    }

    // The client refuses them before the package store sees them.
    void shortAnswersAreNoPackage() {
        QFETCH(QByteArray, body);
        m_mini.server.setReply(test::MiniFixture::route("/mini/downloadPackage"),
                               Reply::raw(200, body, "application/zip"));
        // These bodies get the client's download error text, not the unpack error that the hostile
        // archives get.
        QCOMPARE(test::apiErrorText(ensure(item())), QStringLiteral("安装包下载失败"));
        QCOMPARE(appFolderContent(kPackageApp), QStringList());
    }

    // Each archive must fail to unpack and leave no trace. The rows cover parent steps, an
    // absolute name, a step out after going in, a backslash form, symbolic links, size bombs, too
    // many entries and a damaged header. Mode 0120777 marks an entry as a symbolic link in the
    // Unix mode bits.
    void hostileArchivesLeaveNothing_data() {
        QTest::addColumn<QByteArray>("archive");
        const ZipEntry page{QStringLiteral("index.html"), "<p>ok</p>"};
        QTest::newRow("../x") << makeZip({page, {"../x", "x"}});
        QTest::newRow("/abs") << makeZip({page, {"/kivo-mini-escape.txt", "x"}});
        QTest::newRow("a/../../x") << makeZip({page, {"a/../../x", "x"}});
        QTest::newRow("..\\x") << makeZip({page, {"..\\x", "x"}});
        QTest::newRow("a link") << makeZip({page, {"link", "/etc", 0120777}});
        QTest::newRow("a link then through it")
            << makeZip({{"link", "/etc", 0120777}, {"link/passwd", "x"}});
        // One entry of 3 << 20 bytes, three times the first limit of 1 << 20.
        QTest::newRow("bomb: one entry") << makeZip({page, {"zeros", QByteArray(3 << 20, '\0')}});
        // Each entry is 921600 bytes, under 1 << 20 (1048576), but the three together are 2764800,
        // over 2 << 20 (2097152).
        QTest::newRow("bomb: the whole") << makeZip({page,
                                                     {"a", QByteArray(900 << 10, '\0')},
                                                     {"b", QByteArray(900 << 10, '\0')},
                                                     {"c", QByteArray(900 << 10, '\0')}});
        QList<ZipEntry> many{page};
        for (int i = 0; i < 9; ++i)
            many.append({QStringLiteral("f%1").arg(i), "x"});
        // The page plus nine files makes ten entries, more than the limit of 8.
        QTest::newRow("too many entries") << makeZip(many);
        QTest::newRow("damaged") << QByteArray("PK\x03\x04 and nothing more");
    }

    void hostileArchivesLeaveNothing() {
        QFETCH(QByteArray, archive);
        // Keeps every row longer than the short answers, so that a row cannot fail only because
        // the client refused it before unpacking.
        QVERIFY(archive.size() > 2);
        m_mini.servePackage(archive);
        MPM::InstallLimits limits;
        // The bomb and count rows are sized against these three numbers: 1 MiB, 2 MiB and 8.
        limits.zip = {1 << 20, 2 << 20, 8};
        // This is called before the snapshot, so anything the call itself sets up under the cache
        // root is already in around and is not counted as left by the install.
        AppCache::miniDir();
        const QStringList around = test::MiniFixture::treeOf(AppCache::root());

        // Every hostile row ends in the same unpack error text.
        QCOMPARE(test::apiErrorText(ensure(item(), limits)), QStringLiteral("解压失败"));
        // No version folder, no staging folder, no archive, nothing beside.
        QCOMPARE(appFolderContent(kPackageApp), QStringList());
        QCOMPARE(QDir(AppCache::miniDir()).entryList(QDir::Files), QStringList());
        QStringList after = test::MiniFixture::treeOf(AppCache::root());
        // The now-empty app folder may remain. Apart from it, the cache tree must match what was
        // there before.
        after.removeAll(QStringLiteral("mini/") + MPM::folderName(kPackageApp) + u'/');
        QCOMPARE(after, around);
        // The absolute entry must not have landed at the filesystem root, and the parent-step
        // entries must not have landed one or two levels up.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/kivo-mini-escape.txt")));
        QVERIFY(!QFileInfo::exists(AppCache::miniDir() + "/x"));
        QVERIFY(!QFileInfo::exists(MPM::appFolder(kPackageApp) + "/x"));
    }

    void theDescriptionsFolderIsLifted() {
        const QByteArray description = R"({"name":"包","entry":"index.html"})";
        // app.json and index.html sit together in dist/, so dist's contents are lifted to the
        // root. The emptied dist/ folder stays, as the expected tree shows.
        m_mini.servePackage(makeZip({{"dist/app.json", description}, {"dist/index.html", "p"}}));
        const auto root = ensure(item()).value;
        QVERIFY(root);
        QCOMPARE(test::MiniFixture::treeOf(*root),
                 (QStringList{"app.json", "dist/", "index.html"}));
        QFile written(*root + "/app.json");
        QVERIFY(written.open(QIODevice::ReadOnly));
        // An app.json that the package brings is kept byte for byte.
        QCOMPARE(written.readAll(), description);
    }

    void aStartPageAloneGetsTheDefaultDescription() {
        // There is no app.json, but site/ holds index.html, so site's files are lifted and a
        // default description is written. That description has a fixed name, a pages list holding
        // only index.html, and index.html as entry.
        m_mini.servePackage(makeZip({{"site/index.html", "p"}, {"site/a.css", "c"}}));
        const auto root = ensure(item()).value;
        QVERIFY(root);
        QCOMPARE(test::MiniFixture::treeOf(*root),
                 (QStringList{"a.css", "app.json", "index.html", "site/"}));
        QFile written(*root + "/app.json");
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(written.readAll()).object(),
                 (QJsonObject{{"name", "小程序"},
                              {"pages", QJsonArray{"index.html"}},
                              {"entry", "index.html"}}));
    }

    void aPackageWithoutAPageLeavesNoVersionFolder() {
        // No HTML file anywhere gives the no-page error, and no version folder remains.
        m_mini.servePackage(makeZip({{"assets/logo.png", "p"}}));
        QCOMPARE(test::apiErrorText(ensure(item())), QStringLiteral("安装包内无可打开页面"));
        QCOMPARE(appFolderContent(kPackageApp), QStringList());
    }

    void aChildNamedLikeItsFolderKeepsItsContent() {
        // dist/dist lands at the root's dist, the very folder that was just emptied. Keeping
        // inner.txt shows that the emptied folder is not removed after its contents are moved.
        m_mini.servePackage(makeZip({{"dist/index.html", "p"}, {"dist/dist/inner.txt", "kept"}}));
        const auto root = ensure(item()).value;
        QVERIFY(root);
        QCOMPARE(test::MiniFixture::treeOf(*root),
                 (QStringList{"app.json", "dist/", "dist/inner.txt", "index.html"}));
    }

    void moveChildrenNeverDeletesTheFolderItEmpties() {
        // The child a of a/b lands where a/b's own ancestor a stood. The result holds only the
        // moved a with deep.txt, plus page.html, so the old a, with sibling.txt and the emptied b,
        // is gone.
        const QString root = makeRoot({"a/b/a/deep.txt", "a/b/page.html", "a/sibling.txt"});
        MPM::moveChildren(root + "/a/b", root);
        QCOMPARE(test::MiniFixture::treeOf(root), (QStringList{"a/", "a/deep.txt", "page.html"}));
    }

    // Each row gives files, a requested page path and the file found, relative to the root.
    // Blanks, a leading slash and the query are dropped and ".html" is added. pages/detail.html
    // wins over pages/detail/index.html, and a folder falls back to its index.html. A name is
    // searched at most six folders deep. Anything not found falls back to index.html, and no
    // index.html gives nothing.
    void pagesAreFoundInTheirOrder_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("pagePath");
        QTest::addColumn<QString>("found"); // "" for nothing
        const QStringList site{"index.html",
                               "pages/detail.html",
                               "pages/detail/index.html",
                               "pages/list/index.html",
                               "Home.HTML",
                               "deep/a/b/c/d/e/found.html",
                               "deep/a/b/c/d/e/f/far.html"};
        QTest::newRow("blanks, slash, query") << site << " /pages/detail?id=3 "
                                              << "pages/detail.html";
        QTest::newRow("a folder's index") << site << "pages/list"
                                          << "pages/list/index.html";
        QTest::newRow("html in capitals") << site << "Home.HTML"
                                          << "Home.HTML";
        // deep/a/b/c/d/e is six folders below the root, so found.html there is reached.
        QTest::newRow("searched six deep") << site << "found.html"
                                           << "deep/a/b/c/d/e/found.html";
        QTest::newRow("seven deep is too far") << site << "far.html"
                                               << "index.html";
        // Without .html, "found" is not matched to the deep found.html, so the start page is
        // returned.
        QTest::newRow("the bare name is searched") << site << "found"
                                                   << "index.html";
        QTest::newRow("unknown") << site << "missing"
                                 << "index.html";
        QTest::newRow("leaving the root") << site << "../../../../etc/passwd"
                                          << "index.html";
        QTest::newRow("nothing at all") << QStringList{"readme.txt"} << ""
                                        << "";
        // view.html here is a folder, so it is not taken as the page.
        QTest::newRow("a folder is no page")
            << QStringList{"index.html", "view.html/x"} << "view.html"
            << "index.html";
    }

    void pagesAreFoundInTheirOrder() {
        QFETCH(QStringList, files);
        QFETCH(QString, pagePath);
        QFETCH(QString, found);
        const QString root = makeRoot(files);
        const auto page = MPM::resolvePageFile(root, pagePath);
        if (found.isEmpty()) {
            QCOMPARE(page, std::nullopt);
        } else {
            QVERIFY(page);
            // relativePath turns the returned absolute file back into the row's form.
            QCOMPARE(MPM::relativePath(*page, root), found);
        }
    }

    // entry wins over pages. A number entry such as 7 becomes 7.html. The first item in pages is
    // used only if every item is text. A description that is not an object falls back to
    // index.html.
    void theDescriptionNamesTheStartPage_data() {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QString>("found");
        QTest::newRow("entry") << QByteArray(R"({"entry":"b.html","pages":["a.html"]})")
                               << "b.html";
        QTest::newRow("number entry") << QByteArray(R"({"entry":7})") << "7.html";
        QTest::newRow("pages") << QByteArray(R"({"pages":["a.html"]})") << "a.html";
        QTest::newRow("pages not all texts")
            << QByteArray(R"({"pages":["a.html",1]})") << "index.html";
        QTest::newRow("no object") << QByteArray("[1]") << "index.html";
    }

    void theDescriptionNamesTheStartPage() {
        QFETCH(QByteArray, description);
        QFETCH(QString, found);
        const QString root = makeRoot({"index.html", "a.html", "b.html", "7.html"});
        test::MiniFixture::makeFile(root + "/app.json", description);
        // With no page path, the start page comes from app.json.
        QCOMPARE(MPM::relativePath(MPM::resolvePageFile(root).value_or(QString()), root), found);
    }

    void aPlantedLinkIsNeverFollowed() {
        const QString root = makeRoot({"index.html"});
        // Both the page link and the folder link point outside the root. QFile::link makes
        // symbolic links here.
        QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), root + "/evil.html"));
        QVERIFY(QFile::link(QStringLiteral("/etc"), root + "/etc"));
        // The linked evil.html is passed over, and the page look-up falls back to index.html.
        QCOMPARE(MPM::relativePath(MPM::resolvePageFile(root, QStringLiteral("evil.html")).value(),
                                   root),
                 QStringLiteral("index.html"));
        QCOMPARE(MPM::fileURL(QUrl(QStringLiteral("zorq-mp://h/evil.html")), root), std::nullopt);
        // A real file reached through a linked folder is also refused.
        QCOMPARE(MPM::fileURL(QUrl(QStringLiteral("zorq-mp://h/etc/passwd")), root), std::nullopt);
    }

    // Host and query play no part, and an empty path or "/" maps to index.html. The
    // percent-encoded letter is decoded before the look-up, giving pages/detail.html. Encoded
    // slashes or dots that climb out, a missing file, a folder, another scheme and an encoded NUL
    // all give nothing.
    void requestsMapOnlyToFilesInsideTheRoot_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("found");
        QTest::newRow("no path") << "zorq-mp://h"
                                 << "index.html";
        QTest::newRow("root") << "zorq-mp://h/"
                              << "index.html";
        QTest::newRow("a file") << "zorq-mp://h/pages/detail.html"
                                << "pages/detail.html";
        QTest::newRow("encoded name") << "zorq-mp://h/pages/de%74ail.html"
                                      << "pages/detail.html";
        QTest::newRow("host and query ignored") << "zorq-mp://other/pages/detail.html?q=1"
                                                << "pages/detail.html";
        QTest::newRow("..%2F") << "zorq-mp://h/..%2F..%2F..%2Fetc%2Fpasswd"
                               << "";
        QTest::newRow("%2E%2E") << "zorq-mp://h/%2E%2E/%2E%2E/x"
                                << "";
        QTest::newRow("missing") << "zorq-mp://h/nope.html"
                                 << "";
        QTest::newRow("a folder") << "zorq-mp://h/pages"
                                  << "";
        QTest::newRow("file scheme") << "file:///etc/passwd"
                                     << "";
        QTest::newRow("NUL") << "zorq-mp://h/index.html%00.png"
                             << "";
    }

    void requestsMapOnlyToFilesInsideTheRoot() {
        QFETCH(QString, url);
        QFETCH(QString, found);
        const QString root = makeRoot({"index.html", "pages/detail.html"});
        const auto file = MPM::fileURL(QUrl(url), root);
        if (found.isEmpty())
            QCOMPARE(file, std::nullopt);
        else
            QCOMPARE(MPM::relativePath(file.value_or(QString()), root), found);
    }

    // The root must match whole path components: /a/b is no prefix of /a/bc/x. Both paths are
    // cleaned first, so /a/b/../b/c gives c. A trailing slash on the root is allowed, and the root
    // itself gives an empty path.
    void relativePathsMatchAtAFolderBoundary_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("relative"); // "#" for nothing
        QTest::newRow("inside") << "/a/b/c.html"
                                << "/a/b"
                                << "c.html";
        QTest::newRow("root with slash") << "/a/b/c.html"
                                         << "/a/b/"
                                         << "c.html";
        QTest::newRow("the root itself") << "/a/b"
                                         << "/a/b"
                                         << "";
        QTest::newRow("a sibling sharing the prefix") << "/a/bc/x"
                                                      << "/a/b"
                                                      << "#";
        QTest::newRow("cleaned first") << "/a/b/../b/c"
                                       << "/a/b"
                                       << "c";
        QTest::newRow("outside") << "/etc/passwd"
                                 << "/a/b"
                                 << "#";
    }

    void relativePathsMatchAtAFolderBoundary() {
        QFETCH(QString, file);
        QFETCH(QString, root);
        QFETCH(QString, relative);
        const auto result = MPM::relativePath(file, root);
        if (relative == u"#")
            QCOMPARE(result, std::nullopt);
        else
            QCOMPARE(result, relative);
    }

    // The host comes from the app id: "A/B" becomes a_b through the slash rule and lowercasing.
    // The query of the page path is kept, including an empty one, so "?" alone differs from no
    // query.
    void pageURLsKeepTheQuery_data() {
        QTest::addColumn<QString>("pagePath");
        QTest::addColumn<QString>("url");
        QTest::newRow("query") << "pages/detail?id=3"
                               << "zorq-mp://a_b/pages/detail.html?id=3";
        QTest::newRow("empty query") << "pages/detail?"
                                     << "zorq-mp://a_b/pages/detail.html?";
        QTest::newRow("none") << "pages/detail"
                              << "zorq-mp://a_b/pages/detail.html";
    }

    void pageURLsKeepTheQuery() {
        QFETCH(QString, pagePath);
        QFETCH(QString, url);
        const QString root = makeRoot({"index.html", "pages/detail.html"});
        // The file is resolved first; pageURL then joins host, relative file and query.
        const QString file = MPM::resolvePageFile(root, pagePath).value();
        QCOMPARE(MPM::pageURL(QStringLiteral("A/B"), file, root, pagePath).toString(), url);
    }

    // An app.json title, trimmed, wins over its name. A blank title, a missing app.json or a
    // non-object description falls back to the name passed in. A number title becomes its text, so
    // 12 gives "12".
    void theWindowTitleComesFromTheDescription_data() {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QString>("title");
        QTest::newRow("none") << QByteArray() << "名字";
        QTest::newRow("no object") << QByteArray("[]") << "名字";
        QTest::newRow("window title")
            << QByteArray(R"({"window":{"navigationBarTitleText":" 标题 "},"name":"包"})")
            << "标题";
        QTest::newRow("blank title, no name")
            << QByteArray(R"({"window":{"navigationBarTitleText":"   "}})") << "名字";
        QTest::newRow("name") << QByteArray(R"({"name":"包"})") << "包";
        QTest::newRow("number") << QByteArray(R"({"window":{"navigationBarTitleText":12}})")
                                << "12";
    }

    void theWindowTitleComesFromTheDescription() {
        QFETCH(QByteArray, description);
        QFETCH(QString, title);
        const QString root = makeRoot({"index.html"});
        // The "none" row writes no app.json at all, which differs from writing an empty file.
        if (!description.isEmpty()) test::MiniFixture::makeFile(root + "/app.json", description);
        QCOMPARE(MPM::windowTitle(root, QStringLiteral("名字")), title);
    }
};

// The tests run under a QCoreApplication with no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestMiniPackageManager)
#include "test_mini_package_manager.moc"
