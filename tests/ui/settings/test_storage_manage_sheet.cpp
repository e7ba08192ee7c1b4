/*
 * Tests the storage sheet, which measures cache folders asynchronously into six rows and a total,
 * clears them while keeping mini packages unless its switch is on, and shows only measurements
 * taken after a clear. Each test starts from cleared caches, writes sized files with put, and
 * waits for the first measurement before reading rows.
 */
#include "views/settings/settings_controls.h"
#include "views/settings/sheets/storage_manage_sheet.h"

#include "support/task_runner.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kivo;

namespace {

void put(const QString& folder, const QString& name, qsizetype bytes) {
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    // If the file cannot be opened, nothing is written and the test sees smaller sizes.
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(bytes, 'x'));
}

} // namespace

class TestStorageManageSheet : public QObject {
    Q_OBJECT
    test::TestEnvironment m_env;

    // Waits up to 5 s for the total to appear and only warns on timeout, so later checks report
    // what went wrong.
    std::unique_ptr<StorageManageSheet> shownSheet() {
        auto sheet = std::make_unique<StorageManageSheet>();
        sheet->show();
        if (!QTest::qWaitFor([&] { return !sheet->totalRow()->value().isEmpty(); }, 5000))
            qWarning("the first measurement did not arrive");
        return sheet;
    }

private Q_SLOTS:
    void init() { AppCache::clear(true); }

    void emptyCaches() {
        auto sheet = shownSheet();
        QCOMPARE(sheet->rows().size(), 6);
        for (DarkInfoRow* row : sheet->rows())
            QCOMPARE(row->value(), u"0 KB"_qs);
        QCOMPARE(sheet->totalRow()->value(), u"0 KB"_qs);
        QVERIFY(!sheet->miniSwitch()->isChecked());
        test::runTask(sheet->clear());
        QCOMPARE(sheet->tip(), u"暂无缓存"_qs);
    }

    // Sizes below 1024 show in bytes, 1536 rounds to 2 KB, and 1048576 shows as 1.0 MB with one
    // decimal.
    void sizeTexts_data() {
        QTest::addColumn<qsizetype>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("1023") << qsizetype(1023) << u"1023 B"_qs;
        QTest::newRow("1536") << qsizetype(1536) << u"2 KB"_qs;
        QTest::newRow("1 MiB") << qsizetype(1048576) << u"1.0 MB"_qs;
    }
    void sizeTexts() {
        QFETCH(qsizetype, bytes);
        QFETCH(QString, text);
        QCOMPARE(AppCache::Breakdown::format(bytes), text);
        // The rows show what the disk holds (whole blocks), as measured.
        put(AppCache::mediaDir(), u"a.bin"_qs, bytes);
        auto sheet = shownSheet();
        const AppCache::Breakdown now = AppCache::measure();
        QCOMPARE(sheet->rows().at(0)->value(), AppCache::Breakdown::format(now.mediaBytes));
        QCOMPARE(sheet->totalRow()->value(),
                 AppCache::Breakdown::format(StorageManageSheet::total(now)));
    }

    void clearingKeepsPackagesUnlessAsked_data() {
        QTest::addColumn<bool>("withMini");
        QTest::newRow("without packages") << false;
        QTest::newRow("with packages") << true;
    }
    void clearingKeepsPackagesUnlessAsked() {
        QFETCH(bool, withMini);
        put(AppCache::mediaDir(), u"m.bin"_qs, 4096);
        put(AppCache::miniDir() + u"/app1/3"_qs, u"index.html"_qs, 8192);
        auto sheet = shownSheet();
        // Row 2 shows the 8192-byte package file as 8 KB.
        QCOMPARE(sheet->rows().at(2)->value(), u"8 KB"_qs);
        if (withMini) sheet->miniSwitch()->click();
        sheet->clearButton()->click();
        // The button stays disabled until the clear and the new measurement finish.
        QVERIFY(!sheet->clearButton()->isEnabled());
        QSignalSpy measured(sheet.get(), &StorageManageSheet::measured);
        QTRY_VERIFY(sheet->tip().startsWith(u"已清理 "_qs));
        // Passes whether the signal comes during the wait or had already come before it.
        QVERIFY(measured.wait(5000) || measured.count() > 0);
        QVERIFY(sheet->clearButton()->isEnabled());
        QCOMPARE(sheet->rows().at(0)->value(), u"0 KB"_qs);
        QCOMPARE(sheet->rows().at(2)->value(), withMini ? u"0 KB"_qs : u"8 KB"_qs);
        QCOMPARE(QFile::exists(AppCache::miniDir() + u"/app1/3/index.html"_qs), !withMini);
    }

    void staleMeasurementIsNotShown() {
        put(AppCache::mediaDir(), u"m.bin"_qs, 4096);
        auto sheet = shownSheet();
        QCOMPARE(sheet->totalRow()->value(), u"4 KB"_qs);
        // A measurement begun before the clearing ends after it began: only
        // the one taken after the clearing may show.
        sheet->remeasure();
        QSignalSpy measured(sheet.get(), &StorageManageSheet::measured);
        test::runTask(sheet->clear());
        QTRY_COMPARE(measured.count(), 1);
        QTest::qWait(100);
        QCOMPARE(measured.count(), 1);
        QCOMPARE(sheet->totalRow()->value(), u"0 KB"_qs);
    }
};

QTEST_MAIN(TestStorageManageSheet)
#include "test_storage_manage_sheet.moc"
