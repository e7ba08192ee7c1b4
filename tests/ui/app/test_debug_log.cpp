/*
 * Tests DebugLog's two static calls: line, which formats a message with a UTC timestamp and a
 * trailing newline, and append, which writes such a line to a path and reports success as a bool.
 * The append tests check the file's permission bits with stat, its contents line by line, and that
 * append returns false for a symlink, a dangling symlink or a directory, leaving the link's target
 * untouched or uncreated. Each test works in its own QTemporaryDir, so nothing persists between
 * them.
 */
#include "app/debug_log.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace kivo;

class TestDebugLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineForm() {
        // A UTC time is written unchanged, with "+0000" as its offset.
        const QDateTime when(QDate(2025, 1, 31), QTime(8, 5, 9), Qt::UTC);
        QCOMPARE(DebugLog::line(QStringLiteral("didFinishLaunching"), when),
                 QByteArray("2025-01-31 08:05:09 +0000: didFinishLaunching\n"));
        // A local time is written as its UTC moment.
        const QDateTime east(QDate(2025, 1, 31), QTime(16, 5, 9), Qt::OffsetFromUTC, 8 * 3600);
        // 16:05:09 at an offset of 8 * 3600 seconds, eight hours ahead, is 08:05:09 UTC, so the
        // same text as the UTC case comes out.
        QCOMPARE(DebugLog::line(QStringLiteral("x"), east),
                 QByteArray("2025-01-31 08:05:09 +0000: x\n"));
    }

    void createsOwnerOnlyAndAppends() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kivo-debug.log"));
        QVERIFY(
            DebugLog::append(QStringLiteral("showMainWindow frame={{0, 0}, {1100, 720}}"), path));
        QVERIFY(DebugLog::append(QStringLiteral("didFinishLaunching"), path));
        // Masking st_mode with 0777 keeps the permission bits and drops the file-type bits, so a
        // new log must carry exactly owner read and write.
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 3); // two lines and the empty rest after the last feed
        QVERIFY(lines[0].endsWith(": showMainWindow frame={{0, 0}, {1100, 720}}"));
        QVERIFY(lines[1].endsWith(": didFinishLaunching"));
    }

    void narrowsAWiderModeOfItsOwnFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kivo-debug.log"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The file is given owner and others read and write before append, so the 0600 found
        // afterwards shows append narrowed it.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther));
        QVERIFY(DebugLog::append(QStringLiteral("x"), path));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
    }

    void refusesASymlink() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("victim.txt"));
        QFile victim(target);
        QVERIFY(victim.open(QIODevice::WriteOnly));
        victim.write("untouched\n");
        victim.close();
        const QString link = dir.filePath(QStringLiteral("kivo-debug.log"));
        QVERIFY(QFile::link(target, link));
        // Append through a link to an existing file returns false, and the target keeps its single
        // original line.
        QVERIFY(!DebugLog::append(QStringLiteral("didFinishLaunching"), link));
        QVERIFY(victim.open(QIODevice::ReadOnly));
        QCOMPARE(victim.readAll(), QByteArray("untouched\n"));

        // A dangling link is not followed to create its target either.
        const QString dangling = dir.filePath(QStringLiteral("dangling.log"));
        const QString missing = dir.filePath(QStringLiteral("created-through-link"));
        QVERIFY(QFile::link(missing, dangling));
        // The link points at a path that does not exist; append fails and the check below shows
        // the path was not created.
        QVERIFY(!DebugLog::append(QStringLiteral("x"), dangling));
        QVERIFY(!QFile::exists(missing));
    }

    void refusesWhatIsNoRegularFile() {
        QTemporaryDir dir;
        // The temporary directory itself is passed as the log path, and append returns false.
        QVERIFY(!DebugLog::append(QStringLiteral("x"), dir.path()));
    }
};

QTEST_GUILESS_MAIN(TestDebugLog)
#include "test_debug_log.moc"
