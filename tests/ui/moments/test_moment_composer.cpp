// The moment composer against the real store and the local server's demo
// world: the fields of the publish request for each shape of post, the
// status line through the uploads, failures that leave the sheet as it was,
// closing mid-publish, the writing assistant, and the limits, enabling and
// heights of the sheet.

#include "fakezorq/demo_world.h"
#include "services/store/account_store.h"
#include "services/store/contacts_store.h"
#include "services/store/feed_store.h"
#include "services/store/lists/friend_list_model.h"
#include "services/store/lists/group_list_model.h"
#include "services/store/lists/moment_list_model.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "support/unnamed_controls.h"
#include "views/chat/emoji/emoji_panel_view.h"
#include "views/moments/sheets/moment_composer_sheet.h"
#include "views/moments/sheets/moment_friend_picker_sheet.h"

#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

// Registering Reply as a metatype lets assistantFailures_data use it as a QTest column and lets
// assistantFailures read it back with QFETCH.
Q_DECLARE_METATYPE(fakezorq::Reply)

using namespace kivo;
using namespace kivo::test;
using fakezorq::Reply;

namespace {

// These are the routes the fake server records; each test counts calls to them or reads their last
// form.
const QString kComposerPublishPath = QStringLiteral("/myzorq/moments/publish.zorq_x");
const QString kComposerAssistPath = QStringLiteral("/myzorq/assistant/moments-reply.zorq_x");
const QString kComposerUploadPath = QStringLiteral("/myzorq/upload/file");
const QString kComposerFeedPath = QStringLiteral("/myzorq/moments/feed.zorq_x");
const QString kComposerFriendsPath = QStringLiteral("/myzorq/chat/mailList");

using Fields = QMap<QString, QString>;

// QMap::insert replaces an earlier value, so a repeated form name keeps only its last value. A map
// also compares without regard to order, so a check fails only on a missing, extra or differing
// field.
Fields formOf(const fakezorq::RecordedRequest& request) {
    Fields out;
    for (const auto& [name, value] : request.formItems())
        out.insert(name, value);
    return out;
}

} // namespace

// Each test builds its own store and sheet through open(), and cleanup() tears both down, so no
// sheet outlives its test.
class TestMomentComposer : public QObject {
    Q_OBJECT

    StoreFixture f;
    // The sheet is built on *store, so the store has to outlive it; cleanup() removes the sheet
    // first.
    std::unique_ptr<AppState> store;
    // The sheet deletes itself on close, which publishing can trigger, and QPointer then goes
    // null; tests check this with !sheet.
    QPointer<MomentComposerSheet> sheet;
    // One directory serves the whole run, so a later test that reuses a file name such as
    // "late.png" or "one.png" overwrites the earlier file.
    QTemporaryDir dir;

    MomentComposerSheet& open() {
        // Resetting before signing in gives every test a fresh server state, so call counts,
        // uploads and publishes start from that test alone.
        f.reset();
        store = f.signedIn();
        sheet = new MomentComposerSheet(*store);
        // As the moments tab presents it.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->show();
        return *sheet;
    }

    // Picture files named as given, each a small PNG.
    QStringList pictureFiles(const QStringList& names) {
        QStringList out;
        for (const QString& name : names) {
            // The source is 40×30, yet statusThroughThreeFiles expects a 72×72 preview scaled by
            // the device pixel ratio. So the preview size does not follow the source.
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            const QString path = dir.filePath(name);
            image.save(path, "PNG");
            out << path;
        }
        return out;
    }

    QString videoFile(const QString& name) {
        const QString path = dir.filePath(name);
        QFile file(path);
        // The file holds 4096 filler bytes and no real video data. The path is returned whether or
        // not the write happened.
        if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(4096, 'v'));
        return path;
    }

    Fields lastPublish() const {
        const auto requests = f.http.requests(kComposerPublishPath);
        // With no recorded publish this yields an empty map, so a comparison against expected
        // fields fails instead of calling last() on an empty list.
        return requests.isEmpty() ? Fields() : formOf(requests.last());
    }

    Fields lastAssist() const {
        const auto requests = f.http.requests(kComposerAssistPath);
        return requests.isEmpty() ? Fields() : formOf(requests.last());
    }

    QStringList uploadedNames() const {
        QStringList out;
        // Names come in the order the world recorded them since the last reset, so a retry appears
        // as a second run of the same names.
        for (const auto& upload : f.world->uploads().uploads())
            out << upload.fileName;
        return out;
    }

    // Publishes and waits for the sheet to leave the publishing state.
    void publishNow() {
        // A failed check here returns from this helper only. The calling test still records the
        // failure and goes on to its own checks.
        QVERIFY(sheet->canPublish());
        runTask(sheet->publish());
    }

private Q_SLOTS:
    void initTestCase() {
        // The shared directory and the fixture are set up once for the whole class, not once per
        // test.
        QVERIFY(dir.isValid());
        QVERIFY(f.start());
    }

    void cleanup() {
        // Deleting a null pointer does nothing, so this covers both a sheet that already closed
        // itself and one still open.
        delete sheet.data();
        store.reset();
    }

    // --- the request's fields ---------------------------------------------------

    // A sticker alone uploads nothing: its path goes with "\/" and an empty
    // text; the sheet closes and the feed reloads with the post on top.
    void stickerAlone() {
        open();
        QVERIFY(sheet->addSticker(QStringLiteral("/emotion/2024/a.gif")));
        // The feed count is read before publishing so the reload after the post shows up as
        // exactly one more call.
        const int feeds = f.http.callCount(kComposerFeedPath);
        publishNow();
        QCOMPARE(lastPublish(),
                 (Fields{{"text", ""}, {"images", "[\"\\/emotion\\/2024\\/a.gif\"]"}}));
        QCOMPARE(f.http.callCount(kComposerUploadPath), 0);
        // Either the sheet was deleted on close, leaving the QPointer null, or it is still alive
        // but hidden.
        QVERIFY(!sheet || !sheet->isVisible());
        QCOMPARE(f.http.callCount(kComposerFeedPath), feeds + 1);
        const MomentItem& top = store->feeds()->moments()->at(0);
        // The post at index 0 carries uid 10001 and its single sticker path.
        QCOMPARE(top.uid, qint64(10001));
        QCOMPARE(top.imagePaths.size(), 1);
    }

    void textAlone() {
        open();
        // Surrounding spaces and the newline are trimmed on send, so "  今天天气不错\n " goes out as
        // "今天天气不错".
        sheet->setDraft(QStringLiteral("  今天天气不错\n "));
        // Only the ends are trimmed: "  杭州 西湖 " is sent as "杭州 西湖", with the inner space kept.
        sheet->setLocation(QStringLiteral("  杭州 西湖 "));
        publishNow();
        QCOMPARE(lastPublish(),
                 (Fields{{"text", "今天天气不错"}, {"images", "[]"}, {"location", "杭州 西湖"}}));
        // Only the first six characters are compared, which is the whole length of the sent text.
        QCOMPARE(store->feeds()->moments()->at(0).content.value_or(QString()).left(6),
                 QStringLiteral("今天天气不错"));
    }

    // "仅自己" sends its rule alone, even after friends were chosen under
    // "部分可见"; the mentions still go.
    void onlyMeAfterFriendsWereChosen() {
        open();
        sheet->setDraft(QStringLiteral("自己看"));
        sheet->setVisType(MomentComposerSheet::onlyThese);
        sheet->openVisibilityPicker();
        QVERIFY(sheet->visibilityPicker());
        sheet->visibilityPicker()->toggle(10002);
        sheet->visibilityPicker()->toggle(10004);
        sheet->visibilityPicker()->accept();
        QCOMPARE(sheet->selectedVisUids().size(), 2);
        sheet->openMentionPicker();
        sheet->mentionPicker()->toggle(10005);
        sheet->mentionPicker()->accept();
        // Setting the combo box's index directly is enough to clear the friends already chosen
        // under the earlier rule.
        sheet->visibilityBox()->setCurrentIndex(MomentComposerSheet::onlyMe);
        QVERIFY(sheet->selectedVisUids().isEmpty());
        publishNow();
        QCOMPARE(
            lastPublish(),
            (Fields{{"text", "自己看"}, {"images", "[]"}, {"atUids", "10005"}, {"visType", "1"}}));
    }

    void visibilityRules_data() {
        QTest::addColumn<int>("rule");
        QTest::addColumn<Fields>("expected");
        // Rule 0 adds no visType field at all; only the other rules add one.
        QTest::newRow("公开") << 0 << Fields{{"text", "x"}, {"images", "[]"}};
        QTest::newRow("部分可见")
            << 2 << Fields{{"text", "x"}, {"images", "[]"}, {"visType", "2"}, {"visUids", "4,12"}};
        QTest::newRow("不给谁看")
            << 3 << Fields{{"text", "x"}, {"images", "[]"}, {"visType", "3"}, {"visUids", "4,12"}};
    }

    void visibilityRules() {
        QFETCH(int, rule);
        QFETCH(Fields, expected);
        open();
        sheet->setDraft(QStringLiteral("x"));
        sheet->setVisType(rule);
        // Rules 2 and 3 need at least one friend chosen; without one canPublish is false and
        // publishNow would fail its check.
        if (rule >= 2) {
            sheet->openVisibilityPicker();
            sheet->visibilityPicker()->toggle(12);
            sheet->visibilityPicker()->toggle(4);
            sheet->visibilityPicker()->accept();
        }
        publishNow();
        QCOMPARE(lastPublish(), expected);
    }

    // Mentioned ids go sorted ascending.
    void mentionsSorted() {
        open();
        sheet->setDraft(QStringLiteral("@"));
        sheet->openMentionPicker();
        for (const qint64 uid : {30, 4, 12})
            sheet->mentionPicker()->toggle(uid);
        // The button's count follows each toggle before the picker is accepted.
        QCOMPARE(sheet->mentionButton()->text(), QStringLiteral("已@ 3 人"));
        sheet->mentionPicker()->accept();
        publishNow();
        // Numeric sorting gives "4,12,30", whereas sorting the ids as strings would give
        // "12,30,4".
        QCOMPARE(lastPublish().value(QStringLiteral("atUids")), QStringLiteral("4,12,30"));
    }

    // A location of spaces is not sent; the assistant gets it as typed.
    void locationOfSpaces() {
        open();
        sheet->setDraft(QStringLiteral("走走"));
        sheet->setLocation(QStringLiteral("   "));
        runTask(sheet->runAIAssist());
        // The assistant's theme takes the location untrimmed, while the publish below drops a
        // blank location entirely.
        QCOMPARE(lastAssist().value(QStringLiteral("theme")), QStringLiteral("   "));
        publishNow();
        QVERIFY(!lastPublish().contains(QStringLiteral("location")));
    }

    // --- uploads and failures ---------------------------------------------------

    // Three files, each upload held back a while: the status line steps
    // through them, then posts; the pictures go in order and top the feed.
    void statusThroughThreeFiles() {
        open();
        // The picks are named c, a, b on purpose, and the later checks expect that order kept, not
        // sorted.
        runTask(sheet->handleImagePick(pictureFiles({"c.png", "a.png", "b.png"})));
        QCOMPARE(sheet->pending().size(), 3);
        QVERIFY(!sheet->pending().first().preview.isNull());
        QCOMPARE(sheet->pending().first().preview.size(),
                 QSize(72, 72) * sheet->devicePixelRatioF());
        for (int n = 1; n <= 3; ++n)
            f.http.delayNth(kComposerUploadPath, n, 150);
        // The spy is attached before the click so it also records the first status, "上传中…".
        QSignalSpy statuses(sheet.data(), &MomentComposerSheet::statusChanged);
        // A click, unlike a waited publish(), returns while publishing is still under way, so the
        // busy state of both buttons can be checked.
        QTest::mouseClick(sheet->publishButton(), Qt::LeftButton);
        QVERIFY(sheet->publishing());
        QCOMPARE(sheet->publishButton()->text(), QStringLiteral("发布中…"));
        QVERIFY(!sheet->publishButton()->isEnabled());
        QVERIFY(!sheet->cancelButton()->isEnabled());
        // The long timeout covers three held-back uploads in a row before the post goes out.
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kComposerPublishPath), 1, 20000);
        QStringList seen;
        for (const auto& args : statuses)
            seen << args.first().toString();
        // The status starts with "上传中…", counts "上传 n/3…" once per file, then ends with "发布中…".
        QCOMPARE(seen, (QStringList{"上传中…", "上传 1/3…", "上传 2/3…", "上传 3/3…", "发布中…"}));
        QCOMPARE(uploadedNames(), (QStringList{"c.png", "a.png", "b.png"}));
        QStringList urls;
        for (const auto& upload : f.world->uploads().uploads())
            urls << upload.url;
        // Closed, then the feed reloads with the post on top.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet, 20000);
        // A non-empty feed alone is not enough, because the reload may still be running; the
        // loading flag must also be false.
        QTRY_VERIFY_WITH_TIMEOUT(
            !store->feeds()->moments()->isEmpty() && !store->feeds()->momentsLoading(), 20000);
        QCOMPARE(store->feeds()->moments()->at(0).imagePaths.size(), 3);
        // The addresses go in order, each "/" written "\/".
        const QString images =
            f.world->feeds().momentPublishes().last().value(QStringLiteral("images"));
        QVERIFY(images.contains(QStringLiteral("\\/")));
        QStringList sent;
        for (const QJsonValue& url : QJsonDocument::fromJson(images.toUtf8()).array())
            sent << url.toString();
        // After JSON parsing the addresses match the upload URLs one for one, in upload order.
        QCOMPARE(sent, urls);
    }

    // A failure on the second file: the status and the alert say why, the
    // sheet keeps everything, and the next try uploads every file again.
    void failureOnTheSecondFile() {
        open();
        runTask(sheet->handleImagePick(pictureFiles({"one.png", "two.png"})));
        QVERIFY(sheet->addSticker(QStringLiteral("/emotion/s.gif")));
        sheet->setDraft(QStringLiteral("配图"));
        sheet->setLocation(QStringLiteral("上海"));
        // Only the second upload request fails, with status 500; the first succeeds.
        f.http.failNth(kComposerUploadPath, 2, 500);
        runTask(sheet->publish());
        // The failure text is "HTTP 500" in three places: the sheet's status, the status label and
        // the account store's error message.
        QCOMPARE(sheet->status(), QStringLiteral("HTTP 500"));
        QCOMPARE(sheet->statusLabel()->text(), QStringLiteral("HTTP 500"));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("HTTP 500"));
        QVERIFY(sheet->isVisible());
        QVERIFY(!sheet->publishing());
        QCOMPARE(sheet->draft(), QStringLiteral("配图"));
        QCOMPARE(sheet->location(), QStringLiteral("上海"));
        // Three items remain pending: the two pictures and the sticker.
        QCOMPARE(sheet->pending().size(), 3);
        QVERIFY(sheet->publishButton()->isEnabled());
        // Because an upload failed, the publish request itself was never sent.
        QCOMPARE(f.http.callCount(kComposerPublishPath), 0);
        runTask(sheet->publish());
        // The retry uploads both pictures again, not just the one that failed, giving four names.
        // The sticker is never uploaded.
        QCOMPARE(uploadedNames(), (QStringList{"one.png", "two.png", "one.png", "two.png"}));
        QCOMPARE(f.http.callCount(kComposerPublishPath), 1);
    }

    // A video goes up as its bytes on the disk, streamed, under its own
    // name and type, and the post carries its address.
    void videoGoesUpAsIs() {
        open();
        const QString path = dir.filePath(QStringLiteral("trip.mp4"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'm');
        // 48 blocks of 64 KiB make 3,145,728 bytes, the size checked once the upload completes.
        for (int i = 0; i < 48; ++i)
            file.write(block);
        file.close();
        runTask(sheet->handleVideoPick({path}));
        QVERIFY(sheet->hasVideo());
        publishNow();
        QCOMPARE(f.world->uploads().uploads().size(), 1);
        const auto& upload = f.world->uploads().uploads().first();
        // The recorded size equals the file's size on disk, so the bytes went up unchanged.
        QCOMPARE(upload.size, qint64(48) * 64 * 1024);
        QCOMPARE(upload.fileName, QStringLiteral("trip.mp4"));
        QCOMPARE(upload.fieldName, QStringLiteral("uploadFile"));
        QCOMPARE(upload.contentType, QByteArray("video/mp4"));
        QVERIFY(upload.complete);
        // The demo world shows it as the new post's video.
        QVERIFY(store->feeds()->moments()->at(0).videoURL.value_or(QString()).endsWith(
            QStringLiteral("trip.mp4")));
        // The images field holds the video's upload URL in a one-element JSON array, with each "/"
        // written "\/".
        QCOMPARE(lastPublish().value(QStringLiteral("images")),
                 QStringLiteral("[\"") + QString(upload.url).replace(u'/', QStringLiteral("\\/")) +
                     QStringLiteral("\"]"));
    }

    // A picked file gone before the publish fails it with the one text.
    void vanishedFile() {
        open();
        const QStringList files = pictureFiles({"gone.png"});
        runTask(sheet->handleImagePick(files));
        // The file is removed after the pick has accepted it, so the failure can only come during
        // publish.
        QFile::remove(files.first());
        runTask(sheet->publish());
        QCOMPARE(sheet->status(), QStringLiteral("无法读取所选文件"));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("无法读取所选文件"));
        // No upload was attempted, so the file is read before anything is sent, and the item stays
        // pending.
        QCOMPARE(f.http.callCount(kComposerUploadPath), 0);
        QCOMPARE(sheet->pending().size(), 1);
    }

    // The sheet closed mid-publish: the uploads, the post and the reload go
    // on without it.
    void closingMidPublish() {
        open();
        runTask(sheet->handleImagePick(pictureFiles({"late.png"})));
        sheet->setDraft(QStringLiteral("关了也发"));
        // The single upload is held back by 300 so the sheet can be deleted while it is still in
        // flight.
        f.http.delayNth(kComposerUploadPath, 1, 300);
        const int feeds = f.http.callCount(kComposerFeedPath);
        // The task is kept in a variable, not awaited, so the test can delete the sheet while the
        // task is still running.
        [[maybe_unused]] auto task = sheet->publish();
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kComposerUploadPath), 1, 20000);
        // The sheet is deleted outright rather than closed, yet the waits below still see the post
        // and the reload.
        delete sheet.data();
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kComposerPublishPath), 1, 20000);
        // The reload after the post counts as one call beyond the count taken before publishing.
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kComposerFeedPath), feeds + 1, 20000);
        QCOMPARE(lastPublish().value(QStringLiteral("text")), QStringLiteral("关了也发"));
    }

    // A refused post closed mid-way still raises the alert.
    void refusalAfterClosing() {
        open();
        sheet->setDraft(QStringLiteral("被拒"));
        // The publish route answers with a refusal carrying this message, held back so the sheet
        // is already gone when the answer arrives.
        f.http.setReply(kComposerPublishPath, Reply::failure(QStringLiteral("发布失败")));
        f.http.delayNth(kComposerPublishPath, 1, 300);
        [[maybe_unused]] auto task = sheet->publish();
        delete sheet.data();
        // Even with no sheet left, the refusal's message reaches the account store's error
        // message.
        QTRY_COMPARE_WITH_TIMEOUT(store->account()->errorMessage(), QStringLiteral("发布失败"),
                                  20000);
    }

    // --- the assistant ----------------------------------------------------------

    void assistantInstructions_data() {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("instruction");
        // A blank draft gets the fixed request to write a short caption from scratch.
        QTest::newRow("blank") << " \n "
                               << "帮我写一条简短自然的生活录文案，口语化，不要用标题";
        QTest::newRow("words between spaces")
            << "  周末 爬山 \n"
            << "请润色并优化以下生活录文案，保持原意，更自然：\n周末 爬山";
    }

    void assistantInstructions() {
        QFETCH(QString, draft);
        QFETCH(QString, instruction);
        open();
        // This fixed reply replaces the demo world's own assistant for this test.
        f.http.setReply(kComposerAssistPath,
                        Reply::success(QJsonObject{{"text", QStringLiteral("新的文案")}}));
        // A picture is pending, yet the assist form below holds no field for it.
        runTask(sheet->handleImagePick(pictureFiles({"not-sent.png"})));
        sheet->setDraft(draft);
        sheet->setLocation(QStringLiteral(" 西湖 "));
        QSignalSpy statuses(sheet.data(), &MomentComposerSheet::statusChanged);
        // A click returns while the request is still open, so the busy state of the button can be
        // checked.
        QTest::mouseClick(sheet->aiButton(), Qt::LeftButton);
        QVERIFY(sheet->aiBusy());
        QCOMPARE(sheet->aiButton()->text(), QStringLiteral("AI 生成中…"));
        QVERIFY(!sheet->aiButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->aiBusy(), 20000);
        // Exactly four fields go out: the instruction, the untrimmed location as theme, the user's
        // name and an empty history array.
        QCOMPARE(lastAssist(), (Fields{{"instruction", instruction},
                                       {"theme", " 西湖 "},
                                       {"myName", "演示用户"},
                                       {"aiHistory", "[]"}}));
        // The reply replaces the whole draft.
        QCOMPARE(sheet->draft(), QStringLiteral("新的文案"));
        QCOMPARE(sheet->status(), QStringLiteral("AI 已填入文案"));
        QCOMPARE(sheet->aiButton()->text(), QStringLiteral("AI 辅助"));
        QVERIFY(sheet->aiButton()->isEnabled());
    }

    // The demo world's assistant polishes the draft it is given.
    void demoAssistantPolishes() {
        open();
        sheet->setDraft(QStringLiteral("去爬山"));
        // Without a fixed reply the demo world answers. The checks only require that its text
        // starts with the draft and is longer.
        runTask(sheet->runAIAssist());
        QVERIFY(sheet->draft().startsWith(QStringLiteral("去爬山")));
        QVERIFY(sheet->draft().size() > 3);
    }

    void assistantFailures_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("text");
        // A refusal's own message becomes the status text as it is.
        QTest::newRow("refused") << Reply::failure(QStringLiteral("额度已用完")) << "额度已用完";
        // A success whose text is empty counts as a failure, with its own message.
        QTest::newRow("no text") << Reply::success(QJsonObject{{"text", ""}}) << "AI 未返回内容";
        // A non-JSON 502 answer is reported by its status code.
        QTest::newRow("server error") << Reply::raw(502, "bad gateway") << "HTTP 502";
    }

    void assistantFailures() {
        QFETCH(Reply, reply);
        QFETCH(QString, text);
        open();
        f.http.setReply(kComposerAssistPath, reply);
        sheet->setDraft(QStringLiteral("原来的"));
        runTask(sheet->runAIAssist());
        QCOMPARE(sheet->status(), text);
        QCOMPARE(store->account()->errorMessage(), text);
        // Whatever the failure, the draft keeps what the user typed.
        QCOMPARE(sheet->draft(), QStringLiteral("原来的"));
        QVERIFY(!sheet->aiBusy());
    }

    // --- limits, enabling and heights ------------------------------------------

    void sevenPendingPlusFivePicked() {
        open();
        QStringList seven;
        for (int i = 0; i < 7; ++i)
            seven << QStringLiteral("p%1.png").arg(i);
        runTask(sheet->handleImagePick(pictureFiles(seven)));
        QVERIFY(sheet->imageButton()->isEnabled());
        runTask(sheet->handleImagePick(
            pictureFiles({"q0.png", "q1.png", "q2.png", "q3.png", "q4.png"})));
        QCOMPARE(sheet->pending().size(), 9);
        // The two that fit are the first two of the new pick, appended after the seven.
        QCOMPARE(*sheet->pending().at(7).fileURL, dir.filePath("q0.png"));
        QCOMPARE(*sheet->pending().at(8).fileURL, dir.filePath("q1.png"));
    }

    void ninePending() {
        open();
        for (int i = 0; i < 8; ++i)
            QVERIFY(sheet->addSticker(QStringLiteral("/emotion/%1.gif").arg(i)));
        QVERIFY(sheet->imageButton()->isEnabled());
        // The ninth item fills the sheet, so both the image and video buttons disable.
        QVERIFY(sheet->addSticker(QStringLiteral("/emotion/8.gif")));
        QVERIFY(!sheet->imageButton()->isEnabled());
        QVERIFY(!sheet->videoButton()->isEnabled());
        // With the emoji panel open, a tenth sticker is still refused and addSticker returns
        // false.
        sheet->setShowEmoji(true);
        QVERIFY(!sheet->addSticker(QStringLiteral("/emotion/9.gif")));
        QCOMPARE(sheet->pending().size(), 9);
        // A picture pick at the limit adds nothing and is not an error.
        runTask(sheet->handleImagePick(pictureFiles({"extra.png"})));
        QCOMPARE(sheet->pending().size(), 9);
        // Removing one item frees its place.
        const QUuid second = sheet->pending().at(1).id;
        // Each pending item has its own remove button in list order; index 1 removes the second
        // item.
        QTest::mouseClick(sheet->removeButtons().at(1), Qt::LeftButton);
        QCOMPARE(sheet->pending().size(), 8);
        QVERIFY(std::none_of(sheet->pending().cbegin(), sheet->pending().cend(),
                             [&](const PendingMomentMedia& m) { return m.id == second; }));
        QVERIFY(sheet->imageButton()->isEnabled());
    }

    void videoAgainstImages() {
        open();
        QVERIFY(sheet->videoButton()->isEnabled());
        runTask(sheet->handleImagePick(pictureFiles({"pic.png"})));
        // Once a picture is pending, the video button is disabled.
        QVERIFY(!sheet->videoButton()->isEnabled());
        // A picked video replaces whatever was pending.
        runTask(sheet->handleVideoPick({videoFile("clip.mp4"), videoFile("other.mp4")}));
        QCOMPARE(sheet->pending().size(), 1);
        QVERIFY(sheet->pending().first().isVideo);
        QVERIFY(sheet->pending().first().preview.isNull());
        QVERIFY(sheet->hasVideo());
        QVERIFY(!sheet->imageButton()->isEnabled());
        QVERIFY(!sheet->videoButton()->isEnabled());
        // While a video is pending, stickers are refused and picture picks add nothing.
        QVERIFY(!sheet->addSticker(QStringLiteral("/emotion/x.gif")));
        runTask(sheet->handleImagePick(pictureFiles({"late.png"})));
        QCOMPARE(sheet->pending().size(), 1);
        // A video file gone before the pick ends is no pick.
        QTest::mouseClick(sheet->removeButtons().first(), Qt::LeftButton);
        // Because the file does not exist, the pick adds nothing and both buttons are enabled
        // again.
        runTask(sheet->handleVideoPick({dir.filePath("missing.mp4")}));
        QVERIFY(sheet->pending().isEmpty());
        QVERIFY(sheet->imageButton()->isEnabled());
        QVERIFY(sheet->videoButton()->isEnabled());
    }

    // An empty sticker is ignored and the panel stays; an accepted one
    // closes it. Emoji text goes at the end of the draft.
    void emojiPanel() {
        open();
        QTest::mouseClick(sheet->emojiButton(), Qt::LeftButton);
        QVERIFY(sheet->emojiPanel());
        // The open emoji panel raises the sheet to 580.
        QCOMPARE(sheet->height(), 580);
        // An empty sticker path is refused, and the panel stays open.
        QVERIFY(!sheet->addSticker(QString()));
        QVERIFY(sheet->showsEmoji());
        sheet->setDraft(QStringLiteral("ab"));
        // The cursor is placed at the start, yet the inserted text still lands after "ab".
        QTextCursor start(sheet->textArea()->document());
        sheet->textArea()->setTextCursor(start);
        sheet->insertText(QStringLiteral("[微笑]"));
        QCOMPARE(sheet->draft(), QStringLiteral("ab[微笑]"));
        QVERIFY(sheet->addSticker(QStringLiteral("/emotion/ok.gif")));
        QVERIFY(!sheet->showsEmoji());
        // Accepting a sticker closes the panel, and the sheet returns to 380.
        QCOMPARE(sheet->height(), 380);
        // A sticker is the grey tile: no preview is loaded for it.
        QVERIFY(sheet->pending().first().preview.isNull());
        // A sticker has no file URL; it is sent by its path as it stands.
        QVERIFY(!sheet->pending().first().fileURL);
    }

    void publishEnabling() {
        open();
        QVERIFY(!sheet->publishButton()->isEnabled());
        // A draft of only whitespace does not count as content.
        sheet->setDraft(QStringLiteral(" \n "));
        QVERIFY(!sheet->publishButton()->isEnabled());
        runTask(sheet->handleImagePick(pictureFiles({"one.png"})));
        QVERIFY(sheet->publishButton()->isEnabled());
        sheet->setVisType(MomentComposerSheet::onlyThese);
        // "部分可见" with no friend chosen disables publishing even with a picture pending.
        QVERIFY(!sheet->publishButton()->isEnabled());
        QCOMPARE(sheet->visibilityFriendsButton()->text(), QStringLiteral("选择可见好友"));
        sheet->openVisibilityPicker();
        sheet->visibilityPicker()->toggle(10002);
        // The button's count follows the toggle before the picker is accepted.
        QCOMPARE(sheet->visibilityFriendsButton()->text(), QStringLiteral("已选 1 人"));
        sheet->visibilityPicker()->accept();
        QVERIFY(sheet->publishButton()->isEnabled());
        // 2 to 3 keeps the friends; then public forgets them.
        sheet->setVisType(MomentComposerSheet::notThese);
        // Going from rule 2 to rule 3 keeps the one chosen friend.
        QCOMPARE(sheet->visibilityFriendsButton()->text(), QStringLiteral("已选 1 人"));
        QVERIFY(sheet->publishButton()->isEnabled());
        sheet->setVisType(MomentComposerSheet::everyone);
        QVERIFY(!sheet->visibilityFriendsButton()->isVisible());
        sheet->setVisType(MomentComposerSheet::notThese);
        // After passing through public, the choice is gone: the button shows its empty text and
        // publishing is disabled.
        QCOMPARE(sheet->visibilityFriendsButton()->text(), QStringLiteral("选择屏蔽好友"));
        QVERIFY(!sheet->publishButton()->isEnabled());
    }

    void heights() {
        open();
        // The sheet opens at 520×380.
        QCOMPARE(sheet->size(), QSize(520, 380));
        sheet->setVisType(MomentComposerSheet::onlyThese);
        // Showing the friends row adds 40 to the height, making it 420.
        QCOMPARE(sheet->height(), 420);
        sheet->setVisType(MomentComposerSheet::onlyMe);
        QCOMPARE(sheet->height(), 380);
        sheet->openMentionPicker();
        sheet->mentionPicker()->toggle(10002);
        // "仅自己" hides the friends row, but a toggled mention brings the height back to 420.
        QCOMPARE(sheet->height(), 420);
        sheet->mentionPicker()->accept();
        sheet->setShowEmoji(true);
        QCOMPARE(sheet->height(), 580);
        sheet->setShowEmoji(false);
        // Closing the emoji panel leaves 420, not 380, because a mention is still chosen.
        QCOMPARE(sheet->height(), 420);
    }

    // An empty friend list starts a refresh as the picker opens; the picker
    // fills when it ends, and has no cancel.
    void pickerFollowsTheRefresh() {
        open();
        // The sign-in's own load ended long ago and left no friends.
        QTRY_VERIFY_WITH_TIMEOUT(!store->contacts()->friends()->isEmpty() &&
                                     !store->contacts()->groups()->isEmpty(),
                                 20000);
        store->contacts()->friends()->clear();
        // The fixture clock moves forward 301 seconds before the picker opens.
        f.clock = f.clock.addSecs(301);
        const int before = f.http.callCount(kComposerFriendsPath);
        // Opening the picker with no friends sends a friends request that was not sent before.
        QTest::mouseClick(sheet->mentionButton(), Qt::LeftButton);
        QVERIFY(sheet->mentionPicker());
        QCOMPARE(sheet->mentionPicker()->windowTitle(), QStringLiteral("@提醒好友"));
        QTRY_VERIFY_WITH_TIMEOUT(f.http.callCount(kComposerFriendsPath) > before, 20000);
        // The empty-list text goes away once the refresh fills the list.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->mentionPicker()->showsEmptyText(), 20000);
        QVERIFY(sheet->mentionPicker()->list()->model()->rowCount() > 0);
        sheet->mentionPicker()->close();
        // After close, mentionPicker() ends up null; the wait allows the picker to be removed
        // later.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->mentionPicker(), 20000);
        // With friends there, opening asks for nothing.
        const int after = f.http.callCount(kComposerFriendsPath);
        sheet->setVisType(MomentComposerSheet::notThese);
        QTest::mouseClick(sheet->visibilityFriendsButton(), Qt::LeftButton);
        QCOMPARE(sheet->visibilityPicker()->windowTitle(), QStringLiteral("选择不给谁看"));
        // With friends present, opening the visibility picker sends no friends request.
        QCOMPARE(f.http.callCount(kComposerFriendsPath), after);
    }

    // Every control has a name a screen reader can say, the emoji panel's
    // and the thumbnails' included.
    void everyControlIsNamed() {
        open();
        runTask(sheet->handleImagePick(pictureFiles({"named.png"})));
        // The "部分可见" rule and the open emoji panel put the friends row and the panel's controls on
        // screen, so they are checked too.
        sheet->setVisType(MomentComposerSheet::onlyThese);
        sheet->setShowEmoji(true);
        // unnamedControls lists every control under the sheet that lacks an accessible name; an
        // empty list passes.
        QCOMPARE(unnamedControls(sheet.data()), QStringList{});
        QVERIFY(!sheet->textArea()->accessibleName().isEmpty());
        QVERIFY(!sheet->visibilityBox()->accessibleName().isEmpty());
    }
};

// QTEST_MAIN builds the application object the widgets need and runs every private slot as a test.
QTEST_MAIN(TestMomentComposer)
#include "test_moment_composer.moc"
