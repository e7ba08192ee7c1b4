/*
 * Qt Test cases for ChatFilesSheet, which lists the files under AppCache::mediaDir. The cases
 * cover the sheet's empty state, its kind filter, how it opens, reveals or deletes a file, the
 * media promotion targets built from chat messages, and how MainShellView presents and closes the
 * sheet. init empties the media folder and resets the fake revealer before each test. It also
 * installs a desktop URL handler that only records URLs, so opening a file or folder is observed
 * rather than performed; cleanup removes the handler. Files are written with put before
 * shownSheet, so that the first listing already contains them.
 */
#include "platform/desktop_url_handler.h"
#include "platform/fake_file_revealer.h"
#include "storage/app_cache.h"
#include "views/common/segmented_control.h"
#include "views/main/main_shell_view.h"
#include "views/main/sheets/chat_files_sheet.h"
#include "views/main/sheets/chat_media_promotion.h"

#include "support/demo_store_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace kivo;
using Kind = AppCache::MediaFileItem::Kind;

namespace {

// The folder is created on each call because init removes it; an empty path is returned if the
// file cannot be opened.
QString put(const QString& name, const QByteArray& data, bool executable = false) {
    QDir().mkpath(AppCache::mediaDir());
    const QString path = QDir(AppCache::mediaDir()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(data);
    file.close();
    // The owner-execute bit is added after writing, on top of the permissions the new file already
    // has.
    if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner);
    return path;
}

// A message content as the server sends it: a JSON object in text.
QString content(const QJsonObject& object) {
    // The "c" field carries its JSON as compact text, not as a nested object, matching the message
    // format the server sends.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

ChatMessage message(const QJsonObject& object) {
    // The parsed message is unwrapped directly, so every data row must be a message that parses.
    return ChatMessage::from(object).value();
}

} // namespace

class TestChatFilesSheet : public QObject {
    Q_OBJECT
    test::DemoStoreFixture m_fx;
    std::unique_ptr<AppState> m_store;
    // The fake records every path passed to it for reveal, which lets tests tell revealing apart
    // from opening.
    FakeFileRevealer m_revealer;
    QList<QUrl> m_opened;

    std::unique_ptr<ChatFilesSheet> shownSheet() {
        auto sheet = std::make_unique<ChatFilesSheet>(*m_store, m_revealer);
        // The spy is attached before show() because the first refresh may already be emitted
        // inside it; if no refresh comes within 5 s, a null sheet is returned for the test to
        // reject.
        QSignalSpy refreshed(sheet.get(), &ChatFilesSheet::refreshed);
        sheet->show();
        // The first listing may finish inside show() when the pool is quick.
        if (refreshed.isEmpty() && !refreshed.wait(5000)) return nullptr;
        return sheet;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() {
        m_store = m_fx.makeStore();
        // Each test starts from an empty media folder, since files from earlier tests would change
        // the counts.
        QDir(AppCache::mediaDir()).removeRecursively();
        // A fresh fake replaces the old one, so reveals recorded by earlier tests are dropped.
        m_revealer = FakeFileRevealer();
        m_opened.clear();
        setDesktopUrlHandler([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
    }
    void cleanup() {
        setDesktopUrlHandler({});
        m_store.reset();
    }

    void emptyCacheShowsEmptyState() {
        auto sheet = shownSheet();
        QVERIFY(sheet);
        QVERIFY(sheet->files().isEmpty());
        QVERIFY(sheet->showsEmptyState());
        // With no files, the folder button is disabled and Done is the default button.
        QVERIFY(!sheet->showFolderButton()->isEnabled());
        QVERIFY(sheet->doneButton()->isDefault());
        // The folder opens in the desktop's own file manager.
        QCOMPARE(sheet->showFolderButton()->text(), u"在文件管理器中显示"_qs);
    }

    void filterByKind() {
        put(u"photo.jpg"_qs, QByteArray("\xff\xd8\xff\xe0") + QByteArray(20, 'x'));
        put(u"notes.pdf"_qs, "%PDF-1.4\n");
        auto sheet = shownSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->files().size(), 2);
        QCOMPARE(sheet->list()->count(), 2);
        QVERIFY(sheet->showFolderButton()->isEnabled());

        // Index 1 of the picker selects the image filter.
        sheet->picker()->setCurrentIndex(1); // 图片
        QCOMPARE(sheet->filter(), ChatFilesSheet::Filter::image);
        QCOMPARE(sheet->list()->count(), 1);
        QCOMPARE(sheet->list()->item(0)->text(), u"photo.jpg"_qs);
        // The row's accessible text names the file's kind, so the kind can be read and not just
        // seen.
        QVERIFY(
            sheet->list()->item(0)->data(Qt::AccessibleTextRole).toString().contains(u"图片"_qs));

        // No video: the empty state, while the folder button follows the whole list.
        sheet->setFilter(ChatFilesSheet::Filter::video);
        QVERIFY(sheet->showsEmptyState());
        QVERIFY(sheet->showFolderButton()->isEnabled());

        sheet->setFilter(ChatFilesSheet::Filter::all);
        QCOMPARE(sheet->list()->count(), 2);
    }

    // A downloaded program is shown in its folder, never run.
    void executableIsRevealedNotOpened() {
        const QString script = put(u"setup.sh"_qs, "#!/bin/sh\necho hi\n", true);
        const QString pdf = put(u"paper.pdf"_qs, "%PDF-1.4\n");
        auto sheet = shownSheet();
        QVERIFY(sheet);
        // The shell script was written with the owner-execute bit, so openItem reveals it in its
        // folder and records no URL.
        sheet->openItem(QUrl::fromLocalFile(script));
        QCOMPARE(m_revealer.revealed(), QStringList{script});
        QVERIFY(m_opened.isEmpty());
        sheet->openItem(QUrl::fromLocalFile(pdf));
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(pdf)});
        // A double click opens as well.
        m_opened.clear();
        const auto rows = sheet->list()->findItems(u"paper.pdf"_qs, Qt::MatchExactly);
        QCOMPARE(rows.size(), 1);
        // The signal is emitted directly, which runs the sheet's double-click handling without any
        // mouse events.
        Q_EMIT sheet->list()->itemDoubleClicked(rows.first());
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(pdf)});
    }

    void revealAndShowFolder() {
        const QString pdf = put(u"paper.pdf"_qs, "%PDF-1.4\n");
        auto sheet = shownSheet();
        QVERIFY(sheet);
        sheet->revealItem(QUrl::fromLocalFile(pdf));
        QCOMPARE(m_revealer.revealed(), QStringList{pdf});
        sheet->showFolderButton()->click();
        // The folder button passes the media folder itself to the URL handler.
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(AppCache::mediaDir())});
    }

    void deleteRemovesAndRefreshes() {
        const QString pdf = put(u"paper.pdf"_qs, "%PDF-1.4\n");
        put(u"other.pdf"_qs, "%PDF-1.4\n");
        auto sheet = shownSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->files().size(), 2);
        QSignalSpy refreshed(sheet.get(), &ChatFilesSheet::refreshed);
        sheet->deleteItem(QUrl::fromLocalFile(pdf));
        QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, 5000);
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(sheet->files().size(), 1);
        // A file already gone: nothing reported, the list reloads.
        sheet->deleteItem(QUrl::fromLocalFile(pdf));
        QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 2, 5000);
        QCOMPARE(sheet->files().size(), 1);
    }

    void promotionTargets_data() {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<bool>("promoted");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("urlEnd");
        QTest::newRow("image") << QJsonObject{{"mid", 7},
                                              {"ct", 6},
                                              {"c", content({{"url", "http://h/a.png"}})}}
                               << true << u"image-7.jpg"_qs << u"/a.png"_qs;
        QTest::newRow("voice") << QJsonObject{{"mid", 8},
                                              {"ct", 4},
                                              {"c", content({{"url", "http://h/v.m4a"}})}}
                               << true << u"voice-8.m4a"_qs << u"/v.m4a"_qs;
        QTest::newRow("video") << QJsonObject{{"mid", 9},
                                              {"ct", 5},
                                              {"c", content({{"url", "http://h/v.mp4"},
                                                             {"coverurl", "http://h/c.jpg"}})}}
                               << true << u"video-9.mp4"_qs << u"/v.mp4"_qs;
        // A video without a url falls back to its cover url, but still gets the .mp4 name.
        QTest::newRow("video cover only")
            << QJsonObject{{"mid", 10}, {"ct", 5}, {"c", content({{"coverurl", "http://h/c.jpg"}})}}
            << true << u"video-10.mp4"_qs << u"/c.jpg"_qs;
        // Without a mid, the name uses x where the id would be.
        QTest::newRow("no mid") << QJsonObject{{"ct", 6},
                                               {"c", content({{"url", "http://h/a.png"}})}}
                                << true << u"image-x.jpg"_qs << u"/a.png"_qs;
        QTest::newRow("file") << QJsonObject{{"mid", 11},
                                             {"ct", 3},
                                             {"c", content({{"url", "http://h/f"},
                                                            {"filename", "计划.pdf"}})}}
                              << true << u"计划.pdf"_qs << u"/f"_qs;
        // A file without a filename is named plain "file".
        QTest::newRow("file without name")
            << QJsonObject{{"mid", 12}, {"ct", 3}, {"c", content({{"url", "http://h/f"}})}} << true
            << u"file"_qs << u"/f"_qs;
        // Plain text, and an image whose content has no url, give no target.
        QTest::newRow("text") << QJsonObject{{"mid", 13}, {"ct", 1}, {"c", "你好"}} << false
                              << QString() << QString();
        QTest::newRow("image without url")
            << QJsonObject{{"mid", 14}, {"ct", 6}, {"c", "{}"}} << false << QString() << QString();
    }
    void promotionTargets() {
        QFETCH(QJsonObject, object);
        QFETCH(bool, promoted);
        QFETCH(QString, name);
        QFETCH(QString, urlEnd);
        const auto target = ChatMediaPromotion::targetFor(message(object));
        QCOMPARE(bool(target), promoted);
        if (!target) return;
        QCOMPARE(target->name, name);
        // Only the end of the URL is compared, and the full URL is printed if the check fails.
        QVERIFY2(target->url.toString().endsWith(urlEnd), qPrintable(target->url.toString()));
    }

    // The more menu's choice presents the sheet; closing it lowers the flag.
    void shellPresentsTheSheets() {
        MainShellView shell(*m_store, m_revealer);
        shell.resize(900, 600);
        shell.show();
        // The chat files choice raises the shell's showChatFiles flag, and the sheet then appears
        // as a child of the shell.
        shell.perform(SidebarMoreAction::chatFiles);
        QVERIFY(shell.showChatFiles());
        ChatFilesSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = shell.findChild<ChatFilesSheet*>()) && sheet->isVisible());
        sheet->doneButton()->click();
        // Done lowers the flag, and the sheet is then removed from the shell's children.
        QTRY_VERIFY(!shell.showChatFiles());
        QTRY_VERIFY(!shell.findChild<ChatFilesSheet*>());
        shell.perform(SidebarMoreAction::chatFiles);
        QTRY_VERIFY(shell.findChild<ChatFilesSheet*>());
        // Lowering the flag from code closes the sheet just as Done does.
        shell.setShowChatFiles(false);
        QTRY_VERIFY(!shell.findChild<ChatFilesSheet*>());
    }
};

QTEST_MAIN(TestChatFilesSheet)
#include "test_chat_files_sheet.moc"
