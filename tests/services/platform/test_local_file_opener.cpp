/*
 * Tests openLocalFile, which hands a path to the desktop through the URL handler, or passes
 * anything judged runnable to the file revealer instead. The file also covers the helpers that
 * write downloads and clear execute bits. Each test installs a URL handler that records the URL
 * and returns m_desktopAccepts, so a test can see both what was opened and how a refusal is
 * reported. init also gives each test a fresh FakeFileRevealer to record reveals, and cleanup
 * removes the handler. Files live in one temporary directory for the whole case, except that each
 * openOrReveal row gets its own.
 */
#include "platform/desktop_url_handler.h"
#include "platform/fake_file_revealer.h"
#include "platform/local_file_opener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kivo;

namespace {

// Writes the data, then applies the permissions after closing, and returns the path. If the file
// cannot be created it returns an empty string, so callers can QVERIFY the result. The default
// permissions are owner read and write only.
QString writeFile(const QString& path, const QByteArray& data,
                  QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(data);
    file.close();
    file.setPermissions(permissions);
    return path;
}

// Every execute bit Qt reports. Masking permissions with it gives an empty set when nobody may
// execute the file.
constexpr QFile::Permissions kAnyExecute =
    QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;

} // namespace

class TestLocalFileOpener : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    FakeFileRevealer m_revealer;
    QList<QUrl> m_opened;
    // What the installed URL handler returns, standing for whether the desktop accepted the open.
    bool m_desktopAccepts = true;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init() {
        m_revealer = FakeFileRevealer();
        m_opened.clear();
        m_desktopAccepts = true;
        setDesktopUrlHandler([this](const QUrl& url) {
            m_opened.append(url);
            return m_desktopAccepts;
        });
    }
    // An empty handler is set after each test so the lambda that captures this does not stay
    // installed.
    void cleanup() { setDesktopUrlHandler({}); }

    // revealed is both what isRunnableFile must return and whether openLocalFile reveals instead
    // of opening. The rows show that name and content are judged together: the png bytes under a
    // .txt name still open, while program content under a document name, an execute bit on a text
    // file, a launcher in capitals, or a program-type extension is revealed.
    void openOrReveal_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("revealed");
        const QByteArray png("\x89PNG\r\n\x1a\n0000", 12);
        QTest::newRow("picture") << u"image-1.jpg"_qs << QByteArray("\xff\xd8\xff\xe0", 4) << false
                                 << false;
        QTest::newRow("text") << u"notes.txt"_qs << QByteArray("hello") << false << false;
        QTest::newRow("pdf") << u"paper.pdf"_qs << QByteArray("%PDF-1.4\n") << false << false;
        QTest::newRow("png named txt") << u"x.txt"_qs << png << false << false;
        QTest::newRow("execute bit") << u"report.txt"_qs << QByteArray("plain") << true << true;
        // The literal is split so the hex escape stops at its two digits and does not take in the
        // letters that follow.
        QTest::newRow("elf without bit") << u"photo.jpg"_qs
                                         << QByteArray("\x7f"
                                                       "ELF\x02\x01",
                                                       6)
                                         << false << true;
        QTest::newRow("shebang without bit")
            << u"readme.md"_qs << QByteArray("#!/bin/sh\nrm -rf ~\n") << false << true;
        // The explicit size 4 keeps the trailing zero byte, which the plain char pointer
        // constructor would cut off.
        QTest::newRow("windows program")
            << u"doc.pdf"_qs << QByteArray("MZ\x90\x00", 4) << false << true;
        QTest::newRow("launcher") << u"app.desktop"_qs
                                  << QByteArray("[Desktop Entry]\nExec=sh -c x\n") << false << true;
        QTest::newRow("launcher upper case")
            << u"APP.DESKTOP"_qs << QByteArray("[Desktop Entry]\n") << false << true;
        QTest::newRow("shell script")
            << u"install.sh"_qs << QByteArray("echo hi\n") << false << true;
        QTest::newRow("python") << u"tool.py"_qs << QByteArray("print(1)\n") << false << true;
        // Program-type extensions are revealed even when the content is harmless.
        for (const char* name : {"setup.deb", "setup.rpm", "Tool.AppImage", "setup.run",
                                 "setup.exe", "setup.msi", "run.bat", "app.jar"})
            QTest::newRow(name) << QString::fromLatin1(name) << QByteArray("data") << false << true;
    }
    void openOrReveal() {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(bool, executable);
        QFETCH(bool, revealed);
        // A directory per row, so each row writes into an empty directory.
        QTemporaryDir dir;
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) permissions |= QFile::ExeOwner;
        const QString file = writeFile(dir.filePath(name), data, permissions);
        QVERIFY(!file.isEmpty());
        // The predicate is checked on its own too, so a wrong route in openLocalFile can be told
        // apart from a wrong judgement.
        QCOMPARE(isRunnableFile(file), revealed);
        const LocalFileOpenResult result = openLocalFile(file, m_revealer);
        if (revealed) {
            QCOMPARE(result, LocalFileOpenResult::Revealed);
            // Revealed files never reach the desktop handler, and opened files are never revealed.
            QCOMPARE(m_revealer.revealed(), QStringList{file});
            QVERIFY(m_opened.isEmpty());
        } else {
            QCOMPARE(result, LocalFileOpenResult::Opened);
            QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(file)});
            QVERIFY(m_revealer.revealed().isEmpty());
        }
    }

    // A harmless name pointing at a program must not hide the program.
    void symlinkJudgedByTarget() {
        const QString target = writeFile(path(u"payload"_qs),
                                         "\x7f"
                                         "ELF\x02",
                                         QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString link = path(u"holiday.jpg"_qs);
        QVERIFY(QFile::link(target, link));
        // The link's own name looks like a picture, but the result follows the executable target.
        QCOMPARE(openLocalFile(link, m_revealer), LocalFileOpenResult::Revealed);
        QVERIFY(m_opened.isEmpty());
    }

    void missingFile() {
        // An empty path counts as missing, and so does a link whose target does not exist.
        QCOMPARE(openLocalFile(path(u"gone.txt"_qs), m_revealer), LocalFileOpenResult::Missing);
        QCOMPARE(openLocalFile(QString(), m_revealer), LocalFileOpenResult::Missing);
        const QString dangling = path(u"dangling.txt"_qs);
        QVERIFY(QFile::link(path(u"nothing-here"_qs), dangling));
        QCOMPARE(openLocalFile(dangling, m_revealer), LocalFileOpenResult::Missing);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(m_revealer.revealed().isEmpty());
    }

    void folderOpensInFileManager() {
        QVERIFY(QDir(m_dir.path()).mkpath(u"folder"_qs));
        // A directory is opened, not revealed, and reaches the desktop as a file URL.
        QCOMPARE(openLocalFile(path(u"folder"_qs), m_revealer), LocalFileOpenResult::Opened);
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(path(u"folder"_qs))});
    }

    void desktopRefusalIsFailed() {
        m_desktopAccepts = false;
        const QString file = writeFile(path(u"plain.txt"_qs), "text");
        // A handler that returns false gives Failed rather than Opened.
        QCOMPARE(openLocalFile(file, m_revealer), LocalFileOpenResult::Failed);
    }

    void downloadsAreWrittenWithoutExecuteBit() {
        const QString file = path(u"download.bin.txt"_qs);
        // Script content alone puts no execute bit on a fresh download.
        QVERIFY(writeDownloadedFile(file, "#!/bin/sh\n"));
        QCOMPARE(QFileInfo(file).permissions() & kAnyExecute, QFile::Permissions());
        // Replacing an executable file leaves no execute bit either.
        const QString old = writeFile(path(u"old.txt"_qs), "x",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ExeGroup | QFile::ExeOther);
        // The file had execute bits for owner, group and others; all must be gone, and the
        // read-back shows the old content fully replaced.
        QVERIFY(writeDownloadedFile(old, "new content"));
        QCOMPARE(QFileInfo(old).permissions() & kAnyExecute, QFile::Permissions());
        QFile read(old);
        QVERIFY(read.open(QIODevice::ReadOnly));
        QCOMPARE(read.readAll(), QByteArray("new content"));
        // A missing parent directory makes the write return false; the directory is not created.
        QVERIFY(!writeDownloadedFile(path(u"no-such-folder/x.txt"_qs), "x"));
    }

    void executeBitCleared() {
        const QString file = writeFile(path(u"copied.txt"_qs), "x",
                                       QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Once the bit is cleared, the same file opens instead of being revealed. A path that does
        // not exist returns false.
        QVERIFY(clearExecutePermission(file));
        QCOMPARE(QFileInfo(file).permissions() & kAnyExecute, QFile::Permissions());
        QCOMPARE(openLocalFile(file, m_revealer), LocalFileOpenResult::Opened);
        QVERIFY(!clearExecutePermission(path(u"absent"_qs)));
    }
};

QTEST_GUILESS_MAIN(TestLocalFileOpener)
#include "test_local_file_opener.moc"
