/*
 * Tests the chat-history management sheet against a demo store, covering the keep-history toggle
 * and its preference, the cache-size label, and clearing everything through the confirmation
 * dialog. Before each test, init builds a fresh store, waits for bootstrap and then empties the
 * app cache, so every test starts from a known cache size. cleanup drops the store afterwards. The
 * helpers write dummy media files and build the expected label from a live cache measurement, so
 * the tests compare against the same formatting the sheet uses rather than a fixed figure.
 */
#include "settings/local_prefs.h"
#include "settings/user_defaults.h"
#include "storage/app_cache.h"
#include "views/main/sheets/chat_history_manage_sheet.h"

#include "services/store/account_store.h"
#include "services/store/session_store.h"
#include "support/demo_store_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace kivo;

namespace {

// The preference key as a QString, so UserDefaults::contains can tell "never set" apart from "set
// to true".
const QString kKeep = QString::fromLatin1(LocalPrefs::kKeepChatHistory);

// Creates the media directory if it is absent, then writes `bytes` copies of 'x'; for example, 3 *
// 1024 gives a 3 KB file. If the open fails, nothing is written.
void putMedia(const QString& name, qsizetype bytes) {
    QDir().mkpath(AppCache::mediaDir());
    QFile file(QDir(AppCache::mediaDir()).filePath(name));
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(bytes, 'x'));
}

// What the sheet should show for the caches as they are now.
QString measured() {
    // The label shows one total, so all six measured categories are added before formatting.
    const AppCache::Breakdown sizes = AppCache::measure();
    return AppCache::Breakdown::format(sizes.mediaBytes + sizes.avatarBytes + sizes.miniBytes +
                                       sizes.tempBytes + sizes.urlCacheBytes +
                                       sizes.systemCacheBytes);
}

// Finds a dialog button by its exact label among all of box's buttons, and returns nullptr when no
// label matches.
QPushButton* button(QMessageBox* box, const QString& text) {
    for (QAbstractButton* candidate : box->buttons())
        if (candidate->text() == text) return qobject_cast<QPushButton*>(candidate);
    return nullptr;
}

} // namespace

class TestChatHistoryManageSheet : public QObject {
    Q_OBJECT
    test::DemoStoreFixture m_fx;
    std::unique_ptr<AppState> m_store;

    // The sheet is built on *m_store and is owned by the test body, so it is destroyed when the
    // test function returns, before cleanup resets the store.
    std::unique_ptr<ChatHistoryManageSheet> shownSheet() {
        auto sheet = std::make_unique<ChatHistoryManageSheet>(*m_store);
        sheet->show();
        return sheet;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() {
        // Clearing happens after bootstrap, so files left by earlier tests or by startup do not
        // show up in later size checks.
        m_store = m_fx.makeStore(std::chrono::milliseconds(400));
        QVERIFY(m_fx.waitForBootstrap(*m_store));
        AppCache::clear(true);
    }
    void cleanup() { m_store.reset(); }

    // With no stored value the toggle reads as on.
    void toggleOnWhenNeverSet() {
        QVERIFY(!UserDefaults::contains(kKeep));
        auto sheet = shownSheet();
        QVERIFY(sheet->keepHistory());
        // Showing the value writes nothing.
        QVERIFY(!UserDefaults::contains(kKeep));
    }

    // The click alone must write false, before Done is pressed. Done then hides the sheet without
    // undoing the write.
    void turningOffIsSavedAtOnce() {
        auto sheet = shownSheet();
        sheet->keepHistoryToggle()->click();
        QCOMPARE(UserDefaults::value(kKeep), QVariant(false));
        sheet->doneButton()->click();
        QVERIFY(!sheet->isVisible());
        QVERIFY(!LocalPrefs::keepChatHistory());
        // The next showing reads the preference again.
        auto again = shownSheet();
        QVERIFY(!again->keepHistory());
    }

    void cacheSizeIsShown() {
        putMedia(u"a.bin"_qs, 3 * 1024);
        auto sheet = shownSheet();
        // Guards that the written file was counted; otherwise the comparison below could pass with
        // both sides reading "0 KB".
        QVERIFY(measured() != u"0 KB"_qs);
        // QTRY retries until the sheet's label catches up, since the label may be filled in after
        // show().
        QTRY_COMPARE(sheet->cacheLabel(), measured());
    }

    void cancelLeavesEverything() {
        putMedia(u"a.bin"_qs, 2048);
        QVERIFY(m_fx.loginAs(*m_store, fakezorq::DemoWorld::demo()));
        // Waits for the login to load sessions, so the count checks after cancelling show that the
        // sessions were kept rather than never loaded.
        QTRY_VERIFY(m_store->sessions()->list()->count() > 0);
        auto sheet = shownSheet();
        QTRY_COMPARE(sheet->cacheLabel(), measured());
        sheet->clearButton()->click();
        QMessageBox* confirm = sheet->confirmation();
        QVERIFY(confirm);
        QCOMPARE(confirm->text(), u"确定清空全部聊天记录？此操作仅清除本机缓存。"_qs);
        button(confirm, u"取消"_qs)->click();
        // confirmation() returns null once the dialog has closed. QTRY allows for the close to be
        // deferred.
        QTRY_VERIFY(!sheet->confirmation());
        QVERIFY(sheet->isVisible());
        QVERIFY(m_store->sessions()->list()->count() > 0);
        QVERIFY(QFile::exists(QDir(AppCache::mediaDir()).filePath(u"a.bin"_qs)));
        QCOMPARE(m_store->account()->toastMessage(), QString());
    }

    void clearingEmptiesAndToastClears() {
        putMedia(u"a.bin"_qs, 2048);
        QVERIFY(m_fx.loginAs(*m_store, fakezorq::DemoWorld::demo()));
        QTRY_VERIFY(m_store->sessions()->list()->count() > 0);
        auto sheet = shownSheet();
        QTRY_COMPARE(sheet->cacheLabel(), measured());
        sheet->clearButton()->click();
        button(sheet->confirmation(), u"清空"_qs)->click();
        // Sessions are gone as soon as the click returns, while the toast and the label are waited
        // for.
        QCOMPARE(m_store->sessions()->list()->count(), 0);
        QTRY_COMPARE(m_store->account()->toastMessage(), u"已清空本地聊天记录"_qs);
        QTRY_COMPARE(sheet->cacheLabel(), u"0 KB"_qs);
        QVERIFY(sheet->isVisible());
        // The toast goes after the store's toast time.
        QTRY_COMPARE(m_store->account()->toastMessage(), QString());
    }

    // Calls clearAll directly, skipping the dialog. Even with an empty cache the toast is still
    // shown and the label settles at "0 KB".
    void clearingNothingStillConfirms() {
        auto sheet = shownSheet();
        QTRY_COMPARE(sheet->cacheLabel(), measured());
        sheet->clearAll();
        QTRY_COMPARE(m_store->account()->toastMessage(), u"已清空本地聊天记录"_qs);
        QTRY_COMPARE(sheet->cacheLabel(), u"0 KB"_qs);
    }
};

QTEST_MAIN(TestChatHistoryManageSheet)
#include "test_chat_history_manage_sheet.moc"
