// The language of Qt's own texts at start-up, from the choice the general
// settings pane stored: a real text field's menu shows it.

#include "app/interface_language.h"
#include "settings/local_prefs.h"
#include "settings/user_defaults.h"
#include "support/test_env.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>

using namespace kivo;

namespace {

// The first entry of a text field's own context menu, without the shortcut
// some platforms show after a tab.
QString firstMenuEntry() {
    // The field only supplies Qt's standard context menu, whose entries come from the translations
    // for the locale applied last.
    QLineEdit field;
    // createStandardContextMenu hands ownership of the menu to the caller, so the unique_ptr
    // deletes it on return.
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    // value(0) gives a null pointer on an empty action list instead of asserting, and the function
    // then returns an empty string.
    const QAction* first = menu->actions().value(0);
    return first ? first->text().section(u'\t', 0, 0) : QString();
}

} // namespace

class TestInterfaceLanguage : public QObject {
    Q_OBJECT

    test::TestEnvironment m_env;

private Q_SLOTS:
    // Rows store a choice in the defaults, so each run resets them and reapplies the system choice
    // with an English desktop, putting the default locale and Qt's texts back before the next row.
    void cleanup() {
        m_env.resetDefaults();
        InterfaceLanguage::apply(QStringLiteral("system"),
                                 QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void qtsOwnTextsFollowTheStoredChoice_data() {
        QTest::addColumn<QString>("stored"); // "" for nothing stored
        QTest::addColumn<QLocale>("desktop");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("undo");
        const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QString undoZh = QStringLiteral("撤消(&U)");
        const QString undoEn = QStringLiteral("&Undo");
        QTest::newRow("English on a Chinese desktop") << "en" << chinese << "en_US" << undoEn;
        QTest::newRow("Chinese on an English desktop") << "zh-Hans" << english << "zh_CN" << undoZh;
        QTest::newRow("the Chinese desktop's") << "system" << chinese << "zh_CN" << undoZh;
        QTest::newRow("the English desktop's") << "system" << english << "en_US" << undoEn;
        // With nothing stored, the Chinese desktop gives the same locale and undo text as the
        // explicit "system" row on that desktop.
        QTest::newRow("nothing stored") << "" << chinese << "zh_CN" << undoZh;
        // A code the table does not list, on an English desktop, ends in en_US and the English
        // undo text.
        QTest::newRow("an unknown code") << "fr" << english << "en_US" << undoEn;
    }
    void qtsOwnTextsFollowTheStoredChoice() {
        QFETCH(QString, stored);
        QFETCH(QLocale, desktop);
        // Only a non-empty choice is written, so the "nothing stored" row reads defaults as
        // cleanup left them.
        if (!stored.isEmpty())
            UserDefaults::setValue(QString::fromLatin1(LocalPrefs::kPreferredLanguage), stored);
        InterfaceLanguage::apply(LocalPrefs::preferredLanguage(), desktop);
        // QTEST compares with the current row's "locale" column; QLocale() is the default locale
        // apply has just set.
        QTEST(QLocale().name(), "locale");
        QTEST(firstMenuEntry(), "undo");
    }
};

QTEST_MAIN(TestInterfaceLanguage)
#include "test_interface_language.moc"
