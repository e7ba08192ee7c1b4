/*
 * Exercises AppCache: where its folders live, how they are recreated and kept private to the
 * owner, and how sizes are formatted and broken down into rows. It covers how stable media file
 * names are built from a URL hash and a cleaned suggested name, and how data is ingested or copied
 * out of the HTTP response cache. It also covers how content is classified by its leading bytes,
 * and how the cache is measured, listed and cleared. Every test starts from empty data and cache
 * folders under the test environment, plus an empty outside folder that stands in for the rest of
 * the disk. Tests use that folder to check that links pointing out of the cache are neither
 * followed nor deleted through. Where both a synchronous and a QCoro async form exist, they are
 * compared.
 */
#include "storage/app_cache.h"
#include "support/test_env.h"

#include <fakezorq/fake_zorq.h>

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <atomic>

using namespace kivo;
using Kind = AppCache::MediaFileItem::Kind;

// Registers the optional kind with the meta-type system so it can be a QTest data column in
// kindFromMagic_data.
Q_DECLARE_METATYPE(std::optional<Kind>)

namespace {

// Builds a byte array from integers, each cast to char, so byte values above 127 can be written as
// a plain list.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (const int v : values)
        out.append(static_cast<char>(v));
    return out;
}

const QByteArray kPng = bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13});
const QByteArray kJpeg = bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'});

// An ISO media header: size, "ftyp", then the four-byte brand.
QByteArray ftyp(const QByteArray& brand) {
    return bytes({0, 0, 0, 0x18}) + "ftyp" + brand + "\0\0\0\0";
}

// Creates any missing parent folders, then writes the data. On failure QVERIFY2 marks the test
// failed and returns from this helper only.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(data);
}

// Awaits the task and sets threw to true only for an AppCache::Error with code -1. Any other code
// sets it false, a normal return leaves it unchanged, and other exception types propagate.
QCoro::Task<> expectError(QCoro::Task<QString> task, bool& threw) {
    try {
        co_await std::move(task);
    } catch (const AppCache::Error& e) {
        threw = e.code() == -1;
    }
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens the file read/write because setFileTime works on an open file.
void setModified(const QString& path, const QDateTime& when) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Puts a response into the HTTP response cache through its own API.
void storeResponse(const QUrl& url, const QByteArray& body,
                   const QByteArray& contentType = "application/octet-stream") {
    // Points a separate QNetworkDiskCache at AppCache's URL cache folder, which the code under
    // test reads. prepare hands out the device for the body, and insert commits the body together
    // with its metadata.
    QNetworkDiskCache cache;
    cache.setCacheDirectory(AppCache::urlCacheDir());
    QNetworkCacheMetaData meta;
    meta.setUrl(url);
    meta.setSaveToDisk(true);
    meta.setRawHeaders({{"Content-Type", contentType}});
    // The 200 status is stored in the metadata alongside the content type header.
    meta.setAttributes({{QNetworkRequest::HttpStatusCodeAttribute, 200}});
    QIODevice* device = cache.prepare(meta);
    QVERIFY(device);
    device->write(body);
    cache.insert(device);
}

// Lists every entry, hidden and system ones included, sorted by name, so an empty result means the
// folder is truly empty.
QStringList entryNames(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestAppCache : public QObject {
    Q_OBJECT

    test::TestEnvironment m_env;
    // init wipes its contents before each test, but the folder itself lives as long as the test
    // object.
    QTemporaryDir m_outside; // stands for the rest of the user's disk

private Q_SLOTS:
    void init() {
        // Each test starts from empty cache folders.
        for (const char* sub : {"/data", "/cache"}) {
            // Removing and then recreating clears whatever an earlier test left, while the base
            // folders still exist for the paths below.
            QDir(m_env.path() + QLatin1StringView(sub)).removeRecursively();
            QDir().mkpath(m_env.path() + QLatin1StringView(sub));
        }
        QDir(m_outside.path()).removeRecursively();
        QDir().mkpath(m_outside.path());
        // Unregisters any memory-cache clearer a test installed, so a callback that captured an
        // earlier test's locals is never called.
        AppCache::setMemoryCacheClearer({});
    }

    void foldersAreCreatedAgainAfterRemoval() {
        const QString root = AppCache::root();
        QVERIFY(root.endsWith(QLatin1StringView("/KivoIM")));
        QVERIFY(QDir(root).removeRecursively());
        // Asking for the voice folder after the root is gone must recreate the whole chain of
        // folders.
        QVERIFY(QFileInfo(AppCache::voiceDir()).isDir());
        QVERIFY(AppCache::voiceDir().startsWith(AppCache::mediaDir() + u'/'));
        QVERIFY(QFileInfo(AppCache::avatarDir()).isDir());
    }

    void tempDirIsPrivateAndNotTheSharedTmp() {
        const QString dir = AppCache::tempDir();
        // Under the user's cache folder (the test points it into its own
        // temporary folder), not directly in the system one.
        QCOMPARE(dir, m_env.path() + QStringLiteral("/cache/KivoIM/tmp"));
        // In Qt's permission layout, 0x0077 covers the group and other bits; none of them may be
        // set.
        QCOMPARE(QFileInfo(dir).permissions() & 0x0077, QFileDevice::Permissions());
        // Loosened by someone else: tightened again on the next access.
        QFile::setPermissions(dir, QFileDevice::Permissions(0x7775));
        QCOMPARE(QFileInfo(AppCache::tempDir()).permissions() & 0x0077, QFileDevice::Permissions());
    }

    // --- Size texts ------------------------------------------------------------

    void format_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Zero and negative sizes print as 0 KB rather than 0 B.
        QTest::newRow("negative") << qint64(-5) << "0 KB";
        QTest::newRow("zero") << qint64(0) << "0 KB";
        QTest::newRow("one byte") << qint64(1) << "1 B";
        // Below 1024 the size is shown in bytes. From 1024 to just under a MiB it is whole
        // kilobytes, below a GiB one decimal of MB, and beyond that two decimals of GB.
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1 KB";
        QTest::newRow("1535 rounds down") << qint64(1535) << "1 KB";
        // 1537 / 1024 = 1.501 rounds to 2 KB, while 1535 / 1024 = 1.499 stays at 1 KB.
        QTest::newRow("1537 rounds up") << qint64(1537) << "2 KB";
        // 1048575 / 1024 = 1023.999 rounds to 1024 KB. The unit is picked from the raw byte count
        // before rounding, so the text can read 1024 of a unit; the GiB row below does the same in
        // MB.
        QTest::newRow("just under a MiB") << qint64(1'048'575) << "1024 KB";
        QTest::newRow("1 MiB") << qint64(1'048'576) << "1.0 MB";
        QTest::newRow("3.4 MiB") << qint64(3'565'158) << "3.4 MB";
        QTest::newRow("just under a GiB") << qint64(1'073'741'823) << "1024.0 MB";
        QTest::newRow("1 GiB") << qint64(1'073'741'824) << "1.00 GB";
        QTest::newRow("2.5 GiB") << qint64(2'684'354'560) << "2.50 GB";
        // qint64 max divided by 1024^3 is a hair under 8589934592, which rounds up to it at two
        // decimals.
        QTest::newRow("huge") << std::numeric_limits<qint64>::max() << "8589934592.00 GB";
    }
    void format() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(AppCache::Breakdown::format(bytes), text);
    }

    void formatIgnoresTheUsersLocale() {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // 1572864 bytes is 1.5 MiB; under a German default locale it must still print with a dot,
        // so the format does not use the default QLocale.
        QCOMPARE(AppCache::Breakdown::format(1'572'864), QStringLiteral("1.5 MB"));
        QLocale::setDefault(saved);
    }

    void rowsFollowTheFieldOrder() {
        AppCache::Breakdown b;
        b.mediaBytes = 1;
        b.avatarBytes = 2;
        b.miniBytes = 3;
        b.tempBytes = 4;
        b.urlCacheBytes = 5;
        b.systemCacheBytes = 2048;
        // rows pairs a fixed label with the formatted size of each field, in the order media,
        // avatars, mini, temp, URL cache, system cache; 2048 bytes shows as 2 KB.
        const auto rows = b.rows();
        QCOMPARE(rows.size(), 6);
        const QStringList labels{"聊天媒体", "头像缓存", "小程序包",
                                 "临时文件", "网络图片", "系统缓存"};
        const QStringList sizes{"1 B", "2 B", "3 B", "4 B", "5 B", "2 KB"};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(rows[i].first, labels[i]);
            QCOMPARE(rows[i].second, sizes[i]);
        }
    }

    // --- Stable names ------------------------------------------------------------

    void stableNameWithURL() {
        const QUrl url(QStringLiteral("https://res.example.com/a/photo.jpg"));
        // The expected key is the first 8 bytes of the SHA-256 of the URL text, hex-encoded into
        // 16 characters.
        const QString expectedKey =
            QString::fromLatin1(QCryptographicHash::hash("https://res.example.com/a/photo.jpg",
                                                         QCryptographicHash::Sha256)
                                    .left(8)
                                    .toHex());
        QCOMPARE(expectedKey.size(), 16);
        // The slash and colon in the suggested name become underscores, and the upper-case
        // extension keeps its case.
        QCOMPARE(AppCache::stableMediaFileName(url, QStringLiteral("a/b:c.JPG")),
                 QStringLiteral("kivo-") + expectedKey + QStringLiteral("-a_b_c.JPG"));
        // The same URL and name always give the same file.
        QCOMPARE(AppCache::stableMediaFileName(url, QStringLiteral("x.png")),
                 AppCache::stableMediaFileName(url, QStringLiteral("x.png")));
        QCOMPARE(AppCache::stableMediaFileName(url, QStringLiteral("noext")),
                 QStringLiteral("kivo-") + expectedKey + QStringLiteral("-noext"));
    }

    void stableNamesAreOneSafeComponent_data() {
        QTest::addColumn<QString>("suggested");
        // Each row is a suggested name that reaches outside the folder, names a parent or root, or
        // embeds a NUL; the empty row checks that the prefix is still added.
        QTest::newRow("parent path") << "../../etc/passwd";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("nul") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b.png");
        QTest::newRow("empty") << "";
    }
    void stableNamesAreOneSafeComponent() {
        QFETCH(QString, suggested);
        // Each name is checked both with an empty URL and with a real one, since names without a
        // URL are built differently (see the collision test below).
        for (const QUrl& url : {QUrl(), QUrl(QStringLiteral("https://x.example/y"))}) {
            const QString name = AppCache::stableMediaFileName(url, suggested);
            QVERIFY2(name.startsWith(QLatin1StringView("kivo-")), qPrintable(name));
            QVERIFY(!name.contains(u'/'));
            QVERIFY(!name.contains(QChar(u'\0')));
            // Joined to the media folder, the name must resolve to a file directly inside it and
            // not in a parent.
            QCOMPARE(QFileInfo(AppCache::mediaDir() + u'/' + name).absolutePath(),
                     QDir(AppCache::mediaDir()).absolutePath());
        }
    }

    void longAndControlCharacterNamesCanBeSaved_data() {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("extension");
        // 296 letters plus .pdf is 300 ASCII bytes, over the 255-byte limit checked below.
        QTest::newRow("300 ASCII bytes") << QString(296, u'a') + ".pdf"
                                         << "pdf";
        // Each of these characters takes three UTF-8 bytes, so 100 of them plus .docx is 305
        // bytes.
        QTest::newRow("300 bytes of Chinese") << QString(100, u'文') + ".docx"
                                              << "docx";
        QTest::newRow("long, no extension") << QString(400, u'b') << "";
        QTest::newRow("line breaks") << "a\nb\r\tc\x7f.txt"
                                     << "txt";
        // An overlong extension is kept but cut to 32 characters.
        QTest::newRow("long extension") << "x." + QString(300, u'e') << QString(32, u'e');
        // Each emoji is four UTF-8 bytes and two UTF-16 units. A cut through the middle of one
        // would leave a replacement character, which the check below rejects.
        QTest::newRow("emoji at the cut") << QString(u"😀"_qs).repeated(80) + ".png"
                                          << "png";
    }
    void longAndControlCharacterNamesCanBeSaved() {
        QFETCH(QString, suggested);
        QFETCH(QString, extension);
        const QUrl url(QStringLiteral("https://x.example/file"));
        const QString name = AppCache::stableMediaFileName(url, suggested);
        // The limit counts UTF-8 bytes, not characters.
        QVERIFY2(name.toUtf8().size() <= 255, qPrintable(name));
        QCOMPARE(QFileInfo(name).suffix(), extension);
        for (const QChar c : name)
            QVERIFY(c.category() != QChar::Other_Control);
        QVERIFY(!name.contains(QChar(0xFFFD)));
        // The file system takes it, with the extension the data adds.
        const QString path = AppCache::ingestChatMedia(QByteArray("GIF89a-data"), url, suggested);
        QVERIFY(QFile::exists(path));
        QCOMPARE(AppCache::existingMediaFile(url, suggested).has_value(), !extension.isEmpty());
    }

    void reorderingCharactersAreDroppedFromSavedNames() {
        const QUrl url(QStringLiteral("https://x.example/invoice"));
        // The name mixes in a right-to-left override, a left-to-right isolate and a right-to-left
        // mark. All three must be dropped so the displayed name matches the real .exe extension.
        const QString suggested = QStringLiteral("invoice") + QChar(0x202E) +
                                  QStringLiteral("fdp") + QChar(0x2066) + QChar(0x200F) +
                                  QStringLiteral(".exe");
        const QString name = AppCache::stableMediaFileName(url, suggested);
        QVERIFY2(name.endsWith(QStringLiteral("-invoicefdp.exe")), qPrintable(name));
        QCOMPARE(QFileInfo(name).suffix(), QStringLiteral("exe"));
    }

    // What a run that ended mid-download left goes at the next start: the
    // hidden partial files older than the start, and links of that name;
    // the downloads of this run, other files and a link's target stay.
    void partialDownloadsOfAnEarlierRunAreRemoved() {
        const QString media = AppCache::mediaDir();
        const QDateTime start = QDateTime::currentDateTime();
        // Partial downloads are hidden .download- files placed directly in the media folder, and
        // each call gives a new path.
        const QString old = AppCache::newPartialDownloadPath();
        QVERIFY(QFileInfo(old).fileName().startsWith(QStringLiteral(".download-")));
        QCOMPARE(QFileInfo(old).absolutePath(), QDir(media).absolutePath());
        writeFile(old, QByteArray(4096, 'v'));
        // Older than the start time, so it counts as left over from an earlier run.
        setModified(old, start.addSecs(-60));
        const QString running = AppCache::newPartialDownloadPath();
        QVERIFY(running != old);
        writeFile(running, "still arriving");
        // Newer than the start: a download still running in this run, which must stay.
        setModified(running, start.addSecs(5));
        // Old but not a partial-download name, so it stays.
        const QString kept = media + QStringLiteral("/kivo-0011223344556677-clip.m4a");
        writeFile(kept, "whole");
        setModified(kept, start.addSecs(-60));
        const QString target = m_outside.filePath(QStringLiteral("precious"));
        writeFile(target, "not ours");
        const QString link = media + QStringLiteral("/.download-link");
        // A link with the partial-download prefix pointing outside the cache: the link itself
        // goes, its target must stay.
        QVERIFY(QFile::link(target, link));

        // The count of 2 covers the old partial file and the link.
        QCOMPARE(QCoro::waitFor(AppCache::removePartialDownloadsAsync(start)), 2);
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(QFile::exists(running));
        QVERIFY(QFile::exists(kept));
        QVERIFY(QFile::exists(target));
    }

    void namesThatFitAreKept() {
        // 204 characters plus the kivo- prefix, the 16-character key and a dash stays under 255
        // bytes, so the suggested name is kept unchanged.
        const QString suggested = QString(200, u'n') + ".jpg";
        const QUrl url(QStringLiteral("https://x.example/y"));
        QCOMPARE(AppCache::stableMediaFileName(url, suggested),
                 QStringLiteral("kivo-") +
                     QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256)
                         .left(8)
                         .toHex() +
                     u'-' + suggested);
    }

    void foldersAndFilesAreTheUsersOnly() {
        const QUrl url(QStringLiteral("https://x.example/p.png"));
        const QString path = AppCache::ingestChatMedia(QByteArray("\x89PNG-data"), url, "p.png");
        const auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        // The Owner and User bits both describe the current user, so the User bits are masked out;
        // what remains must be exactly read and write for the owner, with no exec.
        QCOMPARE(QFile::permissions(path) & ~userBits,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const auto ownerOnly =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        // The root, the Cache folder and each subfolder must grant nothing to group or others, and
        // full read, write and search to the owner.
        for (const QString& dir :
             {AppCache::root(), AppCache::root() + "/Cache", AppCache::mediaDir(),
              AppCache::avatarDir(), AppCache::voiceDir(), AppCache::urlCacheDir(),
              AppCache::miniDir()}) {
            const auto others =
                QFile::permissions(dir) &
                (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                 QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
            QVERIFY2(others == QFileDevice::Permissions(), qPrintable(dir));
            QVERIFY2((QFile::permissions(dir) & ownerOnly) == ownerOnly, qPrintable(dir));
        }
        QVERIFY(!(QFile::permissions(path) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));
    }

    void stableNamesWithoutURLDoNotCollideWithinASecond() {
        // Without a URL, the hash key is replaced by a number, an underscore and eight hex digits.
        // Fifty calls in a tight loop must all differ, so the number alone is not what keeps them
        // apart.
        static const QRegularExpression shape(QStringLiteral("^kivo-\\d+_[0-9a-f]{8}-shot\\.png$"));
        QSet<QString> names;
        for (int i = 0; i < 50; ++i) {
            const QString name = AppCache::stableMediaFileName(QUrl(), QStringLiteral("shot.png"));
            QVERIFY2(shape.match(name).hasMatch(), qPrintable(name));
            names.insert(name);
        }
        QCOMPARE(names.size(), 50);
    }

    // --- Ingesting and persisting ------------------------------------------------

    void ingestRejectsEmptyData() {
        try {
            // Empty data throws with code -1, and the folder check after the catch confirms
            // nothing was written.
            AppCache::ingestChatMedia({}, QUrl(), QStringLiteral("a.png"));
            QFAIL("empty data was accepted");
        } catch (const AppCache::Error& e) {
            QCOMPARE(e.domain(), QStringLiteral("AppCache"));
            QCOMPARE(e.code(), -1);
            QCOMPARE(e.description(), QStringLiteral("空文件"));
        }
        QVERIFY(entryNames(AppCache::mediaDir()).isEmpty());
    }

    void ingestAddsTheExtensionFromTheData_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("suggested");
        // The extension comes from the leading bytes: HEIF content gets .jpg, MP3 content gets
        // .m4a, and unknown data gets nothing added.
        QTest::newRow("png") << kPng << "-pic.png"
                             << "pic";
        QTest::newRow("jpeg") << kJpeg << "-pic.jpg"
                              << "pic";
        QTest::newRow("heif gets jpg") << ftyp("heic") << "-pic.jpg"
                                       << "pic";
        QTest::newRow("mp3 gets m4a") << QByteArray("ID3\x03\x00\x00\x00", 7) << "-pic.m4a"
                                      << "pic";
        QTest::newRow("mp4") << ftyp("isom") << "-pic.mp4"
                             << "pic";
        QTest::newRow("unknown stays bare") << QByteArray("plain text") << "-pic"
                                            << "pic";
        // "my.pic." loses its empty extension, but the name it leaves ends in
        // ".pic": that name already has an extension and gets none added.
        QTest::newRow("name keeps an inner dot") << kPng << "-my.pic"
                                                 << "my.pic.";
    }
    void ingestAddsTheExtensionFromTheData() {
        QFETCH(QByteArray, data);
        QFETCH(QString, suffix);
        QFETCH(QString, suggested);
        const QString path = AppCache::ingestChatMedia(data, QUrl(), suggested);
        QVERIFY2(path.endsWith(suffix), qPrintable(path));
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(AppCache::mediaDir()).absolutePath());
        QCOMPARE(readFile(path), data);
    }

    void ingestTwiceReplacesTheSameFile() {
        const QUrl url(QStringLiteral("https://res.example.com/img/1.png"));
        const QString first = AppCache::ingestChatMedia(kPng, url, QStringLiteral("image-1"));
        const QByteArray second = kPng + "more";
        // The same URL and suggested name give the same stable name, so the second ingest
        // overwrites the first file and returns its path.
        QCOMPARE(AppCache::ingestChatMedia(second, url, QStringLiteral("image-1")), first);
        QCOMPARE(readFile(first), second);
        // Exactly one entry remains in the media folder after the replacement.
        QCOMPARE(entryNames(AppCache::mediaDir()), QStringList{QFileInfo(first).fileName()});
        // Looked up exactly as computed: the bare name finds nothing, the
        // name with the extension that the data added finds the file.
        QCOMPARE(AppCache::existingMediaFile(url, QStringLiteral("image-1")), std::nullopt);
        QCOMPARE(AppCache::existingMediaFile(url, QStringLiteral("image-1.png")), first);
    }

    void ingestReplacesALinkInsteadOfWritingThroughIt() {
        const QUrl url(QStringLiteral("https://res.example.com/f"));
        const QString target = m_outside.path() + QStringLiteral("/victim.txt");
        writeFile(target, "keep me");
        const QString planted = AppCache::mediaDir() + u'/' +
                                AppCache::stableMediaFileName(url, QStringLiteral("f.png"));
        // A symlink already sits at the exact stable path, pointing outside the cache.
        QVERIFY(QFile::link(target, planted));
        // A planted link is not "the cached file".
        QCOMPARE(AppCache::existingMediaFile(url, QStringLiteral("f.png")), std::nullopt);

        // Ingest replaces the link itself with a regular file at the same path, so the outside
        // target keeps its contents.
        const QString path = AppCache::ingestChatMedia(kPng, url, QStringLiteral("f.png"));
        QCOMPARE(path, planted);
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(readFile(path), kPng);
        QCOMPARE(readFile(target), QByteArray("keep me"));
    }

    void ingestReportsWriteErrors() {
        // A folder where the file should go cannot be replaced.
        const QUrl url(QStringLiteral("https://res.example.com/dir"));
        // A non-empty folder sits at the stable path; ingest cannot replace it and must report an
        // AppCache::Error.
        QDir().mkpath(AppCache::mediaDir() + u'/' +
                      AppCache::stableMediaFileName(url, QStringLiteral("d.png")) + "/inner");
        QVERIFY_THROWS_EXCEPTION(AppCache::Error,
                                 AppCache::ingestChatMedia(kPng, url, QStringLiteral("d.png")));
    }

    void ingestAsyncRunsOffTheCallingThread() {
        // QCoro::waitFor runs an event loop until the task finishes and hands back its result.
        const QString path = QCoro::waitFor(
            AppCache::ingestChatMediaAsync(kPng, QUrl(), QStringLiteral("async.png")));
        QCOMPARE(readFile(path), kPng);
        // Awaited, the task throws the same error as the synchronous form.
        bool threw = false;
        // Empty data makes the task throw, and expectError catches the error while awaiting.
        QCoro::waitFor(expectError(
            AppCache::ingestChatMediaAsync({}, QUrl(), QStringLiteral("none.png")), threw));
        QVERIFY(threw);
    }

    void persistCopiesMediaBodiesFromTheURLCache_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("copied");
        // A body is copied unless it reads as JSON or markup; the JSON and HTML rows give no path
        // and leave the media folder empty.
        QTest::newRow("png") << kPng + QByteArray(100, 'x') << true;
        QTest::newRow("json") << QByteArray("{\"ok\":false}") << false;
        QTest::newRow("markup") << QByteArray("<html><body>") << false;
        // A leading space defeats the markup check, so this body is copied.
        QTest::newRow("leading space is not markup") << QByteArray(" <html>") << true;
        // These bytes are not valid UTF-8, and the body is still treated as media.
        QTest::newRow("invalid utf-8 passes")
            << bytes({0xC3, '{', 'x', 'x', 'x', 'x', 'x', 'x'}) << true;
    }
    void persistCopiesMediaBodiesFromTheURLCache() {
        QFETCH(QByteArray, body);
        QFETCH(bool, copied);
        const QUrl url(QStringLiteral("https://res.example.com/media/42"));
        storeResponse(url, body);
        const auto path = AppCache::persistCachedResource(url, QStringLiteral("image-42.jpg"));
        QCOMPARE(path.has_value(), copied);
        if (!copied) {
            QVERIFY(entryNames(AppCache::mediaDir()).isEmpty());
            return;
        }
        // The copy goes to the stable name for this URL and suggested name inside the media
        // folder.
        QCOMPARE(*path, AppCache::mediaDir() + u'/' +
                            AppCache::stableMediaFileName(url, QStringLiteral("image-42.jpg")));
        QCOMPARE(readFile(*path), body);
        // Found as is the second time, even once the response is gone.
        clearURLCache();
        QCOMPARE(AppCache::persistCachedResource(url, QStringLiteral("image-42.jpg")), path);
    }

    void persistFindsNothingWithoutAStoredResponse() {
        QCOMPARE(AppCache::persistCachedResource(QUrl(QStringLiteral("https://nowhere.example/x")),
                                                 QStringLiteral("x.jpg")),
                 std::nullopt);
        // An empty URL finds nothing either.
        QCOMPARE(AppCache::persistCachedResource(QUrl(), QStringLiteral("x.jpg")), std::nullopt);
    }

    // The response cache that the network managers use is the one read here.
    void persistReadsWhatANetworkManagerCached() {
        // A local fake server answers the request, so a real QNetworkAccessManager stores the
        // reply through the cache that makeURLCache builds.
        fakezorq::FakeZorq server;
        QVERIFY(server.start());
        server.setReply(QStringLiteral("/img/7.png"), fakezorq::Reply::raw(200, kPng, "image/png"));
        QNetworkAccessManager manager;
        manager.setCache(AppCache::makeURLCache());
        const QUrl url = server.baseUrl().resolved(QUrl(QStringLiteral("/img/7.png")));
        QNetworkReply* reply = manager.get(QNetworkRequest(url));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // Waits up to ten seconds for the reply to finish.
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->readAll(), kPng);
        reply->deleteLater();

        // The async form must read back the body the manager cached.
        const auto path = QCoro::waitFor(
            AppCache::persistCachedResourceAsync(url, QStringLiteral("image-7.png")));
        QVERIFY(path.has_value());
        QCOMPARE(readFile(*path), kPng);
    }

    void makeTempFileNamesOnly() {
        // The name is kivo-, the base, a number and eight upper-case hex digits. Only the path in
        // the media folder is returned; no file is created.
        static const QRegularExpression shape(QStringLiteral("^kivo-shot-\\d+-[0-9A-F]{8}\\.png$"));
        const QString path = AppCache::makeTempFile(QStringLiteral("shot"), QStringLiteral("png"));
        QVERIFY2(shape.match(QFileInfo(path).fileName()).hasMatch(), qPrintable(path));
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(AppCache::mediaDir()).absolutePath());
        QVERIFY(!QFileInfo::exists(path));
    }

    // --- Kinds -------------------------------------------------------------------

    void kindFromMagic_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<std::optional<Kind>>("kind");
        QTest::addColumn<QString>("extension");
        using K = std::optional<Kind>;
        // Fewer than four bytes are too few to classify.
        QTest::newRow("three bytes") << kPng.left(3) << K() << "";
        QTest::newRow("jpeg") << kJpeg << K(Kind::image) << "jpg";
        QTest::newRow("png") << kPng << K(Kind::image) << "png";
        QTest::newRow("gif") << QByteArray("GIF89a") << K(Kind::image) << "gif";
        QTest::newRow("webp") << QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) << K(Kind::image)
                              << "webp";
        // A RIFF header cut off before the full WEBP tag stays unknown.
        QTest::newRow("riff short") << QByteArray("RIFF\x10\0\0\0WEB", 11) << K() << "";
        QTest::newRow("ftyp m4a") << ftyp("M4A ") << K(Kind::audio) << "m4a";
        QTest::newRow("ftyp mp4a") << ftyp("mp4a") << K(Kind::audio) << "m4a";
        QTest::newRow("ftyp isom") << ftyp("isom") << K(Kind::video) << "mp4";
        QTest::newRow("ftyp qt") << ftyp("qt  ") << K(Kind::video) << "mp4";
        // The HEIF family brands count as images but take the jpg extension.
        QTest::newRow("ftyp heic") << ftyp("heic") << K(Kind::image) << "jpg";
        QTest::newRow("ftyp mif1") << ftyp("mif1") << K(Kind::image) << "jpg";
        QTest::newRow("ftyp msf1") << ftyp("msf1") << K(Kind::image) << "jpg";
        // With only the size and ftyp and no brand, the data is taken as video.
        QTest::newRow("ftyp without brand") << ftyp("").left(8) << K(Kind::video) << "mp4";
        // A brand with a byte outside ASCII also falls back to video.
        QTest::newRow("ftyp non-ascii brand")
            << bytes({0, 0, 0, 0x18}) + "ftyp" + bytes({0xE4, 'e', 'i', 'c'}) << K(Kind::video)
            << "mp4";
        QTest::newRow("id3") << QByteArray("ID3\x04") << K(Kind::audio) << "m4a";
        QTest::newRow("mpeg frame") << bytes({0xFF, 0xFB, 0x90, 0x64}) << K(Kind::audio) << "m4a";
        // After 0xFF, a second byte below 0xE0 is not taken as audio, while the 0xFB of the frame
        // row above is.
        QTest::newRow("ff below e0") << bytes({0xFF, 0xD0, 0, 0}) << K() << "";
        QTest::newRow("caf") << QByteArray("caff\0\x01", 6) << K(Kind::audio) << "m4a";
        QTest::newRow("wave") << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) << K(Kind::audio)
                              << "m4a";
        // RIFF with an AVI tag is neither image nor audio, unlike the WEBP and WAVE forms.
        QTest::newRow("avi") << QByteArray("RIFF\x24\0\0\0AVI LIST", 16) << K() << "";
        QTest::newRow("text") << QByteArray("hello world") << K() << "";
    }
    void kindFromMagic() {
        QFETCH(QByteArray, data);
        QFETCH(std::optional<Kind>, kind);
        QFETCH(QString, extension);
        QCOMPARE(AppCache::mediaKindFromMagic(data), kind);
        QCOMPARE(AppCache::magicExtension(data).value_or(QString()), extension);
        const QString path = m_outside.path() + QStringLiteral("/magic");
        // On disk the data is followed by 40 filler bytes, and the file form must give the same
        // kind. For data under four bytes the expected value is forced to none.
        writeFile(path, data + QByteArray(40, 'z'));
        QCOMPARE(AppCache::mediaKindFromMagicFile(path), data.size() < 4 ? std::nullopt : kind);
    }

    void kindByExtensionThenContent_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("JPEG upper case") << "a.JPEG" << QByteArray("x") << Kind::image;
        QTest::newRow("mov") << "a.mov" << QByteArray("x") << Kind::video;
        QTest::newRow("amr") << "a.amr" << QByteArray("x") << Kind::audio;
        // A known extension decides even against the content; content is used only when the
        // extension is missing or unknown, and file is the fallback.
        QTest::newRow("extension wins over content") << "a.wav" << kPng << Kind::audio;
        QTest::newRow("no extension, png data") << "blob" << kPng << Kind::image;
        QTest::newRow("unknown extension, mp4 data") << "a.bin" << ftyp("isom") << Kind::video;
        QTest::newRow("nothing known") << "notes.txt" << QByteArray("text") << Kind::file;
    }
    void kindByExtensionThenContent() {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(Kind, kind);
        const QString path = m_outside.path() + u'/' + name;
        writeFile(path, data);
        QCOMPARE(AppCache::mediaKind(path), kind);
    }

    void kindTexts() {
        QStringList texts;
        // allKinds yields the kinds in the order image, video, audio, file.
        for (const Kind k : AppCache::MediaFileItem::allKinds)
            texts << AppCache::MediaFileItem::kindText(k);
        QCOMPARE(texts, (QStringList{"image", "video", "audio", "file"}));
    }

    void kindLabels() {
        QStringList labels;
        for (const Kind k : AppCache::MediaFileItem::allKinds)
            labels << AppCache::MediaFileItem::kindLabel(k);
        QCOMPARE(labels, (QStringList{"图片", "视频", "语音/音频", "文件"}));
    }

    // --- Measuring and clearing --------------------------------------------------

    void clearingEmptyCachesSaysSo() {
        // With nothing cached, measure gives an all-zero breakdown and clear returns the
        // nothing-to-clear text, even with mini packages included.
        QCOMPARE(AppCache::measure(), AppCache::Breakdown());
        QCOMPARE(AppCache::clear(true), QStringLiteral("暂无缓存"));
    }

    void clearCountsItemsAndBytes() {
        const QString media = AppCache::mediaDir();
        writeFile(media + QStringLiteral("/a.jpg"), QByteArray(5000, 'a'));
        writeFile(media + QStringLiteral("/b.mp4"), QByteArray(7000, 'b'));
        // The summary below counts 5 items: the two top-level files and the three files in sub. A
        // folder counts by its entries, not as one item.
        for (const char* name : {"/sub/1", "/sub/2", "/sub/3"})
            writeFile(media + QLatin1StringView(name), QByteArray(3000, 'c'));

        const AppCache::Breakdown before = AppCache::measure();
        // Measured media bytes must cover at least the 21000 bytes written: 5000 + 7000 + 3 ×
        // 3000.
        QVERIFY(before.mediaBytes >= 5000 + 7000 + 3 * 3000);
        QCOMPARE(before.avatarBytes, 0);

        const QString summary = AppCache::clear(false);
        // The summary holds the item count and the same formatted size that measure gave before.
        QCOMPARE(summary, QStringLiteral("已清理 5 项（") +
                              AppCache::Breakdown::format(before.mediaBytes) +
                              QStringLiteral("）"));
        // Clearing empties the media folder but leaves the folder itself in place.
        QVERIFY(QFileInfo(media).isDir());
        QVERIFY(entryNames(media).isEmpty());
        QCOMPARE(AppCache::measure(), AppCache::Breakdown());
    }

    void emptyFolderCountsOneItem() {
        // An empty folder counts as one item, and its zero size formats as 0 KB.
        QDir().mkpath(AppCache::avatarDir() + QStringLiteral("/empty"));
        QCOMPARE(AppCache::clear(false), QStringLiteral("已清理 1 项（0 KB）"));
    }

    void hiddenEntriesAreNotMeasuredButAreCleared() {
        writeFile(AppCache::mediaDir() + QStringLiteral("/.hidden"), QByteArray(9000, 'h'));
        writeFile(AppCache::mediaDir() + QStringLiteral("/.cache/inner"), QByteArray(9000, 'h'));
        // Hidden files and hidden folders are skipped when measuring, yet clear removes both,
        // counting the hidden file and the hidden folder's one entry as 2 items.
        QCOMPARE(AppCache::measure().mediaBytes, 0);
        QVERIFY(AppCache::clear(false).startsWith(QStringLiteral("已清理 2 项")));
        QVERIFY(entryNames(AppCache::mediaDir()).isEmpty());
    }

    void linksOutOfTheCacheAreNeitherMeasuredNorFollowed() {
        // Outside: a folder and a file of a megabyte each.
        const QString outsideDir = m_outside.path() + QStringLiteral("/docs");
        const QString outsideFile = m_outside.path() + QStringLiteral("/big.bin");
        writeFile(outsideDir + QStringLiteral("/precious.txt"), QByteArray(1 << 20, 'p'));
        writeFile(outsideFile, QByteArray(1 << 20, 'q'));

        const QString media = AppCache::mediaDir();
        writeFile(media + QStringLiteral("/own.jpg"), QByteArray(100, 'o'));
        // Links from inside the cache, at top level, nested one level down and in the temp folder,
        // all point at megabyte-sized data outside.
        QVERIFY(QFile::link(outsideDir, media + QStringLiteral("/linked-dir")));
        QVERIFY(QFile::link(outsideFile, media + QStringLiteral("/linked-file")));
        QDir().mkpath(media + QStringLiteral("/nested"));
        QVERIFY(QFile::link(outsideDir, media + QStringLiteral("/nested/deeper")));
        QVERIFY(QFile::link(outsideDir, AppCache::tempDir() + QStringLiteral("/kivo-link")));

        const AppCache::Breakdown b = AppCache::measure();
        // Staying under a megabyte shows that no link target was counted.
        QVERIFY2(b.mediaBytes < (1 << 20), qPrintable(QString::number(b.mediaBytes)));
        QVERIFY2(b.tempBytes < (1 << 20), qPrintable(QString::number(b.tempBytes)));
        for (const auto& item : AppCache::listMediaFiles())
            QVERIFY2(!item.url.toLocalFile().contains(QLatin1StringView("linked")),
                     qPrintable(item.url.toLocalFile()));

        // Clearing removes the links themselves, and the outside files keep all their bytes.
        AppCache::clear(false);
        QVERIFY(entryNames(media).isEmpty());
        QVERIFY(entryNames(AppCache::tempDir()).isEmpty());
        QCOMPARE(readFile(outsideDir + QStringLiteral("/precious.txt")).size(), 1 << 20);
        QCOMPARE(readFile(outsideFile).size(), 1 << 20);
    }

    void temporaryItemsAreOursByName() {
        const QString tmp = AppCache::tempDir();
        // Only names the app uses count as temporary items, so the two foreign files must stay.
        // The match is case sensitive: Screenshot-1 stays while screenshot-2 goes.
        writeFile(tmp + QStringLiteral("/Screenshot-1.png"), "not ours");
        writeFile(tmp + QStringLiteral("/other.txt"), "not ours");
        writeFile(tmp + QStringLiteral("/x_mini_download_y"), QByteArray(2000, 'm'));
        writeFile(tmp + QStringLiteral("/kivo_voice1.m4a"), QByteArray(2000, 'v'));
        writeFile(tmp + QStringLiteral("/screenshot-2.png"), QByteArray(2000, 's'));
        writeFile(tmp + QStringLiteral("/kivo-update/a"), QByteArray(2000, 'u'));
        writeFile(tmp + QStringLiteral("/kivo-update/.b"), QByteArray(2000, 'u'));

        // Four 2000-byte files are measured. The hidden file in kivo-update is not measured, but
        // clear still removes it.
        const qint64 tempBytes = AppCache::measure().tempBytes;
        QVERIFY(tempBytes >= 4 * 2000);
        // Three files, and a folder of two entries (the hidden one counts).
        QCOMPARE(AppCache::clear(false), QStringLiteral("已清理 5 项（") +
                                             AppCache::Breakdown::format(tempBytes) +
                                             QStringLiteral("）"));
        QCOMPARE(entryNames(tmp), (QStringList{"Screenshot-1.png", "other.txt"}));
    }

    void miniPackagesStayUnlessIncluded() {
        writeFile(AppCache::miniDir() + QStringLiteral("/app1/index.html"), QByteArray(10, 'i'));
        writeFile(AppCache::systemCachesDir() + QStringLiteral("/s"), QByteArray(10, 's'));
        const AppCache::Breakdown b = AppCache::measure();
        QVERIFY(b.miniBytes > 0);
        QVERIFY(b.systemCacheBytes > 0);
        // Without the flag, only the system cache file is cleared, as one item, and the mini
        // package stays.
        QVERIFY(AppCache::clear(false).startsWith(QStringLiteral("已清理 1 项")));
        QCOMPARE(entryNames(AppCache::miniDir()), QStringList{"app1"});
        // With the flag, the mini package folder's single entry goes as one item.
        QVERIFY(AppCache::clear(true).startsWith(QStringLiteral("已清理 1 项")));
        QVERIFY(entryNames(AppCache::miniDir()).isEmpty());
    }

    void urlCacheIsMeasuredAndCleared() {
        storeResponse(QUrl(QStringLiteral("https://res.example.com/u1")), QByteArray(4000, 'u'));
        const AppCache::Breakdown b = AppCache::measure();
        QVERIFY(b.urlCacheBytes >= 4000);
        // One stored response is one item, whatever folders the cache keeps.
        QCOMPARE(AppCache::clear(false), QStringLiteral("已清理 1 项（") +
                                             AppCache::Breakdown::format(b.urlCacheBytes) +
                                             QStringLiteral("）"));
        // Clearing removes the cache's own folders too, and a fresh disk cache can no longer find
        // the response's metadata.
        QVERIFY(entryNames(AppCache::urlCacheDir()).isEmpty());
        QNetworkDiskCache cache;
        cache.setCacheDirectory(AppCache::urlCacheDir());
        QVERIFY(!cache.metaData(QUrl(QStringLiteral("https://res.example.com/u1"))).isValid());
    }

    void clearEmptiesTheRegisteredMemoryCache() {
        std::atomic<int> calls = 0;
        // A registered clearer runs once per clear. After an empty one is set, clear must not call
        // the old callback again.
        AppCache::setMemoryCacheClearer([&calls] { ++calls; });
        QCoro::waitFor(AppCache::clearAsync(false));
        QCOMPARE(calls.load(), 1);
        AppCache::setMemoryCacheClearer({});
        AppCache::clear(false);
        QCOMPARE(calls.load(), 1);
    }

    void measureAsyncMatchesMeasure() {
        writeFile(AppCache::avatarDir() + QStringLiteral("/k.img"), QByteArray(3000, 'k'));
        // The async form must give the same breakdown as the synchronous measure.
        const AppCache::Breakdown b = QCoro::waitFor(AppCache::measureAsync());
        QCOMPARE(b, AppCache::measure());
        QVERIFY(b.avatarBytes >= 3000);
    }

    // --- Listing -----------------------------------------------------------------

    void listingSkipsEmptyHiddenAndLinkedFilesNewestFirst() {
        const QString media = AppCache::mediaDir();
        const QDateTime now = QDateTime::currentDateTime();
        writeFile(media + QStringLiteral("/old.jpg"), "jpeg");
        setModified(media + QStringLiteral("/old.jpg"), now.addDays(-3));
        writeFile(media + QStringLiteral("/Voice/new.m4a"), "voice");
        setModified(media + QStringLiteral("/Voice/new.m4a"), now.addDays(-1));
        writeFile(media + QStringLiteral("/mid"), kPng);
        setModified(media + QStringLiteral("/mid"), now.addDays(-2));
        // Empty files, hidden files, files inside hidden folders and links must not be listed,
        // while files in the Voice subfolder are.
        writeFile(media + QStringLiteral("/empty.png"), {});
        writeFile(media + QStringLiteral("/.hidden.png"), "h");
        writeFile(media + QStringLiteral("/.dir/inside.png"), "h");
        writeFile(m_outside.path() + QStringLiteral("/o.png"), "outside");
        QVERIFY(QFile::link(m_outside.path() + QStringLiteral("/o.png"),
                            media + QStringLiteral("/link.png")));

        const auto items = QCoro::waitFor(AppCache::listMediaFilesAsync());
        QStringList names;
        for (const auto& item : items)
            names << item.name;
        // Items are sorted newest modification time first. mid has no extension and is classed as
        // an image by its content.
        QCOMPARE(names, (QStringList{"new.m4a", "mid", "old.jpg"}));
        QCOMPARE(items[0].kind, Kind::audio);
        QCOMPARE(items[1].kind, Kind::image);
        QCOMPARE(items[1].bytes, kPng.size());
        QCOMPARE(items[1].id, QUrl::fromLocalFile(media + QStringLiteral("/mid")));
        // id and url are both the local file URL of the cached file.
        QCOMPARE(items[1].url, items[1].id);
    }

    void listingShowsMediaFromTheURLCache() {
        storeResponse(QUrl(QStringLiteral("https://res.example.com/p.png")),
                      kPng + QByteArray(50, 'p'), "image/png");
        storeResponse(QUrl(QStringLiteral("https://res.example.com/v")), ftyp("isom"), "video/mp4");
        // A JSON response is not media and does not appear in the listing.
        storeResponse(QUrl(QStringLiteral("https://res.example.com/api")), "{\"ok\":true}",
                      "application/json");
        writeFile(AppCache::mediaDir() + QStringLiteral("/doc.pdf"), "%PDF-1.4");
        setModified(AppCache::mediaDir() + QStringLiteral("/doc.pdf"),
                    QDateTime::currentDateTime().addDays(-1));

        const auto items = AppCache::listMediaFiles();
        // The two media responses plus the PDF; the PDF is a day old and sorts last.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.last().name, QStringLiteral("doc.pdf"));
        QCOMPARE(items.last().kind, Kind::file);
        // Cached responses get a display name made from a kind label, up to eight characters, and
        // an extension taken from the content.
        static const QRegularExpression imageName(QStringLiteral("^图片-.{1,8}\\.png$"));
        static const QRegularExpression videoName(QStringLiteral("^视频-.{1,8}\\.mp4$"));
        int images = 0;
        int videos = 0;
        for (const auto& item : items.first(2)) {
            QVERIFY(item.url.toLocalFile().startsWith(AppCache::urlCacheDir()));
            if (item.kind == Kind::image) {
                ++images;
                QVERIFY2(imageName.match(item.name).hasMatch(), qPrintable(item.name));
                QCOMPARE(item.bytes, kPng.size() + 50);
            } else if (item.kind == Kind::video) {
                ++videos;
                QVERIFY2(videoName.match(item.name).hasMatch(), qPrintable(item.name));
            }
        }
        QCOMPARE(images, 1);
        QCOMPARE(videos, 1);
    }

private:
    // Empties the response cache through a QNetworkDiskCache on the same folder, so later lookups
    // fall back to the media folder.
    static void clearURLCache() {
        QNetworkDiskCache cache;
        cache.setCacheDirectory(AppCache::urlCacheDir());
        cache.clear();
    }
};

QTEST_GUILESS_MAIN(TestAppCache)
#include "test_app_cache.moc"
