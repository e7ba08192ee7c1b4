/*
 * Tests the launch-at-login helper twice: once against a recording fake service, and once against
 * the real XDG autostart entry written into a temporary config folder. The helper stores the
 * user's wish under kivo.openAtLogin in UserDefaults and asks its service to register or
 * unregister. A refusal from the service is logged with a "[LaunchAtLogin] " prefix, and the
 * stored wish stays. The autostart tests point XDG_CONFIG_HOME at a temporary folder and read the
 * written desktop entry back. They undo its Exec quoting with the local helpers to compare it with
 * the original path, then point the variable back at the test environment's config folder.
 */
#include "platform/fake_login_item_service.h"
#include "platform/linux/xdg_autostart_entry.h"
#include "services/launch_at_login/launch_at_login_helper.h"
#include "settings/user_defaults.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

using namespace kivo;

namespace {

// Gives an empty string when the file cannot be opened, so a missing entry reads as empty text.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Returns the value after the first "Exec=" key, or an empty string when no line has one, which
// the caller treats as a failure.
QString execLine(const QString& entry) {
    for (const QString& line : entry.split(u'\n'))
        if (line.startsWith(QStringLiteral("Exec="))) return line.mid(5);
    return {};
}

// Undoes the desktop-entry string escapes, then the Exec quoting, the way a
// desktop reads one quoted argument back.
QString unquoteExec(const QString& value) {
    // First pass undoes the string escapes. A backslash before n or t becomes a newline or a tab,
    // and before any other character keeps just that character, so a doubled backslash becomes
    // one. A lone trailing backslash is kept as is.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
        } else {
            unescaped += value[i];
        }
    }
    // A value not wrapped in double quotes gives a marker that cannot equal any tested path, so
    // the comparison fails.
    if (!unescaped.startsWith(u'"') || !unescaped.endsWith(u'"'))
        return QStringLiteral("<unquoted>");
    const QString inner = unescaped.mid(1, unescaped.size() - 2);
    QString argument;
    // Second pass undoes the Exec quoting: a backslash keeps the character after it, and %%
    // becomes one %. For example, the inner text a\"b%%u gives a"b%u.
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'\\' && i + 1 < inner.size())
            argument += inner[++i];
        else if (inner[i] == u'%' && i + 1 < inner.size() && inner[i + 1] == u'%')
            argument += inner[++i];
        else
            argument += inner[i];
    }
    return argument;
}

} // namespace

class TestLaunchAtLoginHelper : public QObject {
    Q_OBJECT
private:
    test::TestEnvironment m_env;
    FakeLoginItemService m_recording;
    // Declared after m_recording, which it is built from, so the fake service exists before the
    // helper.
    LaunchAtLoginHelper m_helper{m_recording};

private slots:
    void init() {
        m_env.resetDefaults();
        // Assigning a fresh value to the same object clears the calls and any failure left by an
        // earlier test.
        m_recording = {};
    }

    void switchingStoresTheWishAndAsksTheDesktop() {
        m_helper.setEnabled(true);
        QCOMPARE(UserDefaults::json(QStringLiteral("kivo.openAtLogin")), QJsonValue(true));
        QVERIFY(LaunchAtLoginHelper::isEnabled());
        // A repeated wish is not skipped: it is recorded as a second "register".
        m_helper.setEnabled(true);
        m_helper.setEnabled(false);
        QCOMPARE(UserDefaults::json(QStringLiteral("kivo.openAtLogin")), QJsonValue(false));
        QCOMPARE(m_recording.calls, QStringList({"register", "register", "unregister"}));
    }

    void refusalIsLoggedAndTheWishKept() {
        // Makes the fake refuse. Exactly one prefixed log line with this text is expected, while
        // isEnabled stays true.
        m_recording.failure = QStringLiteral("Operation not permitted");
        test::LogCapture log;
        m_helper.setEnabled(true);
        QVERIFY(LaunchAtLoginHelper::isEnabled());
        QCOMPARE(log.linesStartingWith(QStringLiteral("[LaunchAtLogin] ")),
                 QStringList({"[LaunchAtLogin] Operation not permitted"}));
    }

    void successLogsNothing() {
        test::LogCapture log;
        m_helper.setEnabled(true);
        QVERIFY(!log.anyStartsWith(QStringLiteral("[LaunchAtLogin]")));
    }

    // Each row is a path with characters the Exec quoting must carry through: spaces, both quote
    // kinds, shell substitutions, a backslash, a % field code and a newline.
    void autostartEntryIsWrittenAndRemoved_data() {
        QTest::addColumn<QString>("executable");
        QTest::newRow("plain") << "/usr/bin/kivo";
        QTest::newRow("spaces") << "/opt/My Apps/Kivo IM/kivo";
        QTest::newRow("quotes") << "/home/a \"b\" 'c'/kivo";
        QTest::newRow("shell characters") << "/tmp/x$HOME`id`\\y %f/kivo";
        QTest::newRow("newline") << "/tmp/line\nbreak/kivo";
    }
    void autostartEntryIsWrittenAndRemoved() {
        QFETCH(QString, executable);
        QTemporaryDir config;
        // The entry is placed under this folder, as the entryPath check confirms.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        XdgAutostartEntry entry(executable);
        QCOMPARE(entry.entryPath(), config.path() + QStringLiteral("/autostart/kivo.desktop"));

        QCOMPARE(entry.registerItem(), std::nullopt);
        const QString text = readText(entry.entryPath());
        QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
        QVERIFY(text.contains(QStringLiteral("\nType=Application\n")));
        const QString exec = execLine(text);
        QVERIFY2(!exec.isEmpty(), qPrintable(text));
        QCOMPARE(unquoteExec(exec), executable);
        // The newline row must be stored as an escape, so the entry stays a single line.
        QVERIFY(!exec.contains(u'\n'));

        // Registering again rewrites the same entry.
        QCOMPARE(entry.registerItem(), std::nullopt);
        QCOMPARE(readText(entry.entryPath()), text);

        QCOMPARE(entry.unregisterItem(), std::nullopt);
        QVERIFY(!QFile::exists(entry.entryPath()));
        // Nothing to remove is no failure.
        QCOMPARE(entry.unregisterItem(), std::nullopt);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_env.path() + QStringLiteral("/config")));
    }

    void quotingFollowsTheDesktopEntryRules() {
        QCOMPARE(XdgAutostartEntry::quoteExecArgument(QStringLiteral("/a b/c")),
                 QStringLiteral("\"/a b/c\""));
        // Quoting has two layers. A quote, backslash, dollar or backtick gets an Exec backslash
        // and % is doubled, then each backslash is doubled again by string escaping. So a"b is
        // stored as "a\\"b".
        QCOMPARE(XdgAutostartEntry::quoteExecArgument(QStringLiteral("a\"b")),
                 QStringLiteral("\"a\\\\\"b\""));
        QCOMPARE(XdgAutostartEntry::quoteExecArgument(QStringLiteral("a\\b")),
                 QStringLiteral("\"a\\\\\\\\b\""));
        QCOMPARE(XdgAutostartEntry::quoteExecArgument(QStringLiteral("$x`y`%u")),
                 QStringLiteral("\"\\\\$x\\\\`y\\\\`%%u\""));
    }

    void unwritableFolderIsReportedByTheHelper() {
        QTemporaryDir config;
        // A file where the autostart folder should be.
        QFile blocker(config.path() + QStringLiteral("/autostart"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        XdgAutostartEntry entry(QStringLiteral("/usr/bin/kivo"));
        LaunchAtLoginHelper helper(entry);
        test::LogCapture log;
        helper.setEnabled(true);
        QVERIFY(LaunchAtLoginHelper::isEnabled());
        QCOMPARE(log.linesStartingWith(QStringLiteral("[LaunchAtLogin] ")).size(), 1);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_env.path() + QStringLiteral("/config")));
    }
};

QTEST_GUILESS_MAIN(TestLaunchAtLoginHelper)
#include "test_launch_at_login_helper.moc"
