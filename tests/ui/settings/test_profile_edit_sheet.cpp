/*
 * Tests the profile edit sheet, which saves the nick, signature and pat suffix and uploads an
 * avatar, using a signed-in settings fixture and the fake server endpoints listed in the anonymous
 * namespace. save() sends the three updates in order and stops at the first failure. Only a full
 * success writes to the account store, and the typed fields keep what the user entered. Avatar
 * tests cover rejected inputs and the shrinking of a large image to JPEG. test::runTask runs a
 * returned task before its results are checked.
 */
#include "views/common/avatar_view.h"
#include "views/settings/settings_controls.h"
#include "views/settings/sheets/profile_edit_sheet.h"

#include "fakezorq/fake_zorq.h"
#include "support/settings_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace kivo;

namespace {

const QString kNick = test::SettingsFixture::api("/user/updateNick");
const QString kSign = test::SettingsFixture::api("/user/updatSign");
const QString kSuffix = test::SettingsFixture::api("/user/updatePatSuffix.zorq_x");
const QString kAvatar = test::SettingsFixture::api("/user/updateAvatar.zorq_x");

} // namespace

class TestProfileEditSheet : public QObject {
    Q_OBJECT
    test::SettingsFixture m_fx;
    // Temporary directory for the image files the upload tests write. It lives as long as the test
    // object.
    QTemporaryDir m_files;

    std::unique_ptr<ProfileEditSheet> shownSheet() {
        auto sheet = std::make_unique<ProfileEditSheet>(*m_fx.settings);
        sheet->show();
        return sheet;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() { QVERIFY(m_fx.signIn()); }
    void cleanup() { m_fx.reset(); }

    // A forced refresh pulls the server's new patSuffix into the store before the sheet is built,
    // so the rows start from it. The hint joins its fixed prefix with the suffix and drops the
    // suffix when it is empty.
    void startingValues() {
        m_fx.server().patSuffix = u"的脑袋"_qs;
        test::runTask(m_fx.state->account()->refreshUserSettings(true));
        auto sheet = shownSheet();
        QCOMPARE(sheet->nickRow()->text(), u"演示用户"_qs);
        QCOMPARE(sheet->signRow()->text(), u"你好，Kivo"_qs);
        QCOMPARE(sheet->suffixRow()->text(), u"的脑袋"_qs);
        QCOMPARE(sheet->hint(), u"别人拍你时显示为：拍了拍你的脑袋"_qs);
        sheet->suffixRow()->setText(QString());
        QCOMPARE(sheet->hint(), u"别人拍你时显示为：拍了拍你"_qs);
    }

    void nickFallsBackToTheUser() {
        // With the stored nick cleared, the nick row falls back to the user's display name.
        m_fx.state->account()->patchUserSettings([](UserSettings& s) { s.nick.clear(); });
        auto sheet = shownSheet();
        QCOMPARE(sheet->nickRow()->text(), u"演示用户"_qs);
    }

    // A nick of only spaces is rejected before any request is sent. The tip explains why, busy
    // stays false, and the field keeps its text.
    void emptyNickSendsNothing() {
        auto sheet = shownSheet();
        sheet->nickRow()->setText(u"   "_qs);
        test::runTask(sheet->save());
        QCOMPARE(sheet->tip(), u"昵称不能为空"_qs);
        QVERIFY(!sheet->busy());
        QCOMPARE(m_fx.demo.http.callCount(kNick), 0);
        QCOMPARE(sheet->nickRow()->text(), u"   "_qs);
    }

    // Save trims the nick and signature, so a signature of spaces goes out empty. It sends nick,
    // sign and suffix in that order, and the button shows a disabled busy label until the save is
    // done.
    void saveSendsAllThreeInOrderAndTheStoreShowsThem() {
        auto sheet = shownSheet();
        sheet->nickRow()->setText(u"  新名字 "_qs);
        sheet->signRow()->setText(u"   "_qs);
        sheet->suffixRow()->setText(u"的肩膀"_qs);
        sheet->saveButton()->click();
        // Checked right after the click, while the save is still running.
        QCOMPARE(sheet->saveButton()->text(), u"保存中…"_qs);
        QVERIFY(!sheet->saveButton()->isEnabled());
        QTRY_COMPARE(sheet->tip(), u"已保存"_qs);
        QVERIFY(!sheet->busy());
        QCOMPARE(m_fx.order({kNick, kSign, kSuffix}), (QStringList{kNick, kSign, kSuffix}));
        QCOMPARE(m_fx.lastParam("/user/updateNick", u"nick"_qs), u"新名字"_qs);
        QCOMPARE(m_fx.lastParam("/user/updatSign", u"sign"_qs), QString());
        // The fields keep what was typed; the store has what was saved, at
        // once, though the refresh was skipped (fetched moments ago).
        QCOMPARE(sheet->nickRow()->text(), u"  新名字 "_qs);
        // No /user/curr fetch is made; the store takes the saved values directly, including the
        // current user's display name and sign.
        QCOMPARE(m_fx.calls("/user/curr"), 0);
        const UserSettings& settings = m_fx.state->account()->userSettings();
        QCOMPARE(settings.nick, u"新名字"_qs);
        QCOMPARE(settings.sign, QString());
        QCOMPARE(settings.patSuffix, u"的肩膀"_qs);
        QCOMPARE(m_fx.state->account()->currentUser()->displayName(), u"新名字"_qs);
        QCOMPARE(m_fx.state->account()->currentUser()->sign, std::optional<QString>(QString()));
        // Saving again without a change still sends all three.
        m_fx.demo.http.clearRequests();
        test::runTask(sheet->save());
        QCOMPARE(m_fx.order({kNick, kSign, kSuffix}).size(), 3);
    }

    // The signature call fails. The nick has already reached the server, the suffix is never sent,
    // the tip shows the server's message, and the store keeps the old nick.
    void failureMidwayStops() {
        m_fx.demo.http.replyNth(kSign, 1, fakezorq::Reply::failure(u"签名含有敏感词"_qs));
        auto sheet = shownSheet();
        sheet->nickRow()->setText(u"改过的名字"_qs);
        test::runTask(sheet->save());
        QCOMPARE(sheet->tip(), u"签名含有敏感词"_qs);
        QVERIFY(!sheet->busy());
        QCOMPARE(m_fx.demo.http.callCount(kSuffix), 0);
        QCOMPARE(m_fx.server().nick, u"改过的名字"_qs);
        // Nothing of a save that failed reaches the store.
        QCOMPARE(m_fx.state->account()->userSettings().nick, u"演示用户"_qs);
    }

    // A 4000x3000 PNG is expected to upload as a single uploadFile part named holiday.jpg with
    // JPEG data of 1920x1440. That is a 0.48 scale, keeping the 4:3 shape. A forced refresh then
    // makes the new avatar show in the store and the sheet.
    void bigPictureIsShrunkToJpeg() {
        QImage image(4000, 3000, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_files.filePath(u"holiday.png"_qs);
        QVERIFY(image.save(path, "PNG"));
        auto sheet = shownSheet();
        test::runTask(sheet->uploadAvatarFile(path));
        QCOMPARE(sheet->tip(), u"头像已更新"_qs);
        const auto uploads = m_fx.demo.http.requests(kAvatar);
        QCOMPARE(uploads.size(), 1);
        const auto parts = uploads.first().multipartParts();
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts.first().name, u"uploadFile"_qs);
        QCOMPARE(parts.first().fileName, std::optional<QString>(u"holiday.jpg"_qs));
        QCOMPARE(parts.first().contentType, QByteArray("image/jpeg"));
        // The uploaded bytes are read back through QImageReader to check the real encoded format
        // and dimensions.
        QByteArray data = parts.first().data;
        QBuffer buffer(&data);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), QSize(1920, 1440));
        // The refresh is forced: the new picture shows at once.
        QCOMPARE(m_fx.calls("/user/curr"), 1);
        QCOMPARE(m_fx.state->account()->currentUser()->avatar,
                 std::optional<QString>(m_fx.server().avatar));
        QTRY_VERIFY(sheet->avatar()->url().toString().endsWith(m_fx.server().avatar));
    }

    // A bytes value of -1 means no file is created. Otherwise a file of that length is written,
    // one byte over kMaxAvatarFileBytes for the too-big row.
    void unreadableOrHugeFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("bytes"); // -1: no file at all
        QTest::newRow("missing") << u"gone.png"_qs << qint64(-1);
        QTest::newRow("too big") << u"huge.png"_qs << SettingsStore::kMaxAvatarFileBytes + 1;
    }
    void unreadableOrHugeFiles() {
        QFETCH(QString, name);
        QFETCH(qint64, bytes);
        const QString path = m_files.filePath(name);
        if (bytes >= 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // resize sets the file length without writing image content, so the size limit is what
            // rejects the file.
            QVERIFY(file.resize(bytes));
        }
        auto sheet = shownSheet();
        test::runTask(sheet->uploadAvatarFile(path));
        // Both cases must end with some error tip, no busy state and no upload request.
        QVERIFY(!sheet->tip().isEmpty());
        QVERIFY(sheet->tip() != u"头像已更新"_qs);
        QVERIFY(!sheet->busy());
        QCOMPARE(m_fx.demo.http.callCount(kAvatar), 0);
        QFile::remove(path);
    }

    void cancelledPickerChangesNothing() {
        auto sheet = shownSheet();
        // An empty path, as from a cancelled file picker, leaves no tip and no busy state.
        test::runTask(sheet->uploadAvatarFile(QString()));
        QCOMPARE(sheet->tip(), QString());
        QVERIFY(!sheet->busy());
    }

    // The first nick reply is delayed by 300, and the sheet is destroyed right after the click.
    // The save must still complete and reach both the store and the server.
    void closingDuringASaveStillSaves() {
        m_fx.demo.http.delayNth(kNick, 1, 300);
        auto sheet = shownSheet();
        sheet->nickRow()->setText(u"关掉也保存"_qs);
        sheet->saveButton()->click();
        // Destroys the sheet while the nick request is still pending.
        sheet.reset();
        QTRY_COMPARE(m_fx.state->account()->userSettings().nick, u"关掉也保存"_qs);
        QCOMPARE(m_fx.server().nick, u"关掉也保存"_qs);
    }
};

// QTEST_MAIN supplies main and runs each private slot as a test.
QTEST_MAIN(TestProfileEditSheet)
#include "test_profile_edit_sheet.moc"
