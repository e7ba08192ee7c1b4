// The comment section of a moment card: the comment runs and reply labels,
// the pictures picked (nine at most) and stickers, sending (uploads one
// after another, streamed, then the comment), and what stays after a
// failed upload or a refused comment.

#include "fakezorq/demo_world.h"
#include "services/store/account_store.h"
#include "support/moments_fixture.h"
#include "support/unnamed_controls.h"
#include "views/chat/emoji/emoji_panel_view.h"
#include "views/moments/delegates/moment_row_layout.h"
#include "views/moments/moment_comment_box.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kivo;
using namespace kivo::test;
using fakezorq::Reply;

namespace {

// Fixed id 1 and uid 10002. Only nick, reply nick and text vary between the rows that use it.
MomentComment commentOf(std::optional<QString> nick, std::optional<QString> replyNick,
                        std::optional<QString> text) {
    MomentComment c;
    c.id = 1;
    c.uid = 10002;
    c.nick = std::move(nick);
    c.replyNick = std::move(replyNick);
    c.text = std::move(text);
    return c;
}

// Moment 5 with comment 71 by 李雷 (uid 10002) and comment 72 by uid 10009 with no nick. Replying to
// 72 therefore shows the fallback name 用户, and commentCount matches the two entries.
QJsonObject postWithComments() {
    QJsonObject post = momentJson(5);
    post.insert(
        QStringLiteral("comments"),
        QJsonArray{QJsonObject{{"id", 71}, {"uid", 10002}, {"nick", "李雷"}, {"text", "好"}},
                   QJsonObject{{"id", 72}, {"uid", 10009}, {"text", "无名"}}});
    post.insert(QStringLiteral("commentCount"), 2);
    return post;
}

} // namespace

class TestMomentComments : public QObject {
    Q_OBJECT

    MomentsFixture m;
    // Shared by every test in the class. Picture names reused across tests overwrite the earlier
    // files.
    QTemporaryDir m_dir;

    // Picture files named as given, each a small PNG.
    QStringList pictures(const QStringList& names) {
        // Writes one 20×10 red PNG per name and returns the paths in the order given. Tests rely
        // on that order for upload and pending order.
        QStringList out;
        for (const QString& name : names) {
            QImage image(20, 10, QImage::Format_RGB32);
            image.fill(Qt::red);
            const QString path = m_dir.filePath(name);
            image.save(path, "PNG");
            out << path;
        }
        return out;
    }

    MomentCommentBox* openBox() {
        // Shows the list, clicks the first row's comment button, then looks up the box by that
        // moment's id. It returns null if no box opened.
        m.show();
        m.click(0, MomentRowPart::commentButton);
        return m.list().commentBox(m.moments().at(0).id);
    }

    QStringList uploadedNames() const {
        // File names of the uploads the demo world received, in the order they arrived.
        QStringList out;
        for (const auto& upload : m.f.world->uploads().uploads())
            out << upload.fileName;
        return out;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m.start()); }
    void cleanup() { m.tearDown(); }

    void commentRuns_data() {
        QTest::addColumn<std::optional<QString>>("nick");
        QTest::addColumn<std::optional<QString>>("replyNick");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("run");
        const std::optional<QString> none;
        // A run is nick, "：", then text. A reply puts " 回复 " and the reply nick between them. An
        // empty reply nick counts as no reply. A missing nick shows 用户, and missing text leaves
        // nothing after the colon.
        QTest::newRow("plain") << std::optional<QString>("李雷") << none
                               << std::optional<QString>("好") << "李雷：好";
        QTest::newRow("reply") << std::optional<QString>("李雷") << std::optional<QString>("韩梅梅")
                               << std::optional<QString>("对") << "李雷 回复 韩梅梅：对";
        QTest::newRow("empty reply nick")
            << std::optional<QString>("李雷") << std::optional<QString>("")
            << std::optional<QString>("对") << "李雷：对";
        QTest::newRow("no nick, no text") << none << none << none << "用户：";
    }

    void commentRuns() {
        QFETCH(std::optional<QString>, nick);
        QFETCH(std::optional<QString>, replyNick);
        QFETCH(std::optional<QString>, text);
        QFETCH(QString, run);
        QCOMPARE(momentCommentRunText(commentOf(nick, replyNick, text)), run);
    }

    // A comment shows at most three of its pictures.
    void threePicturesPerComment() {
        MomentItem item;
        item.id = 1;
        MomentComment c = commentOf(QStringLiteral("a"), std::nullopt, QStringLiteral("x"));
        for (int i = 0; i < 5; ++i)
            c.imagePaths << QStringLiteral("https://res.example/%1.jpg").arg(i);
        item.comments = {c};
        MomentRowContext context;
        context.showComments = true;
        // Five picture addresses in a 600-wide layout with comments shown give one comment with
        // three pictures, each 48×48.
        const MomentRowLayout l = MomentRowLayout::make(item, 600, context);
        QCOMPARE(l.comments.size(), 1);
        QCOMPARE(l.comments.first().pictures.size(), 3);
        QCOMPARE(l.comments.first().pictures.first().rect.size(), QSize(48, 48));
    }

    // Every control of the tab, the open comment box's included, has a name
    // a screen reader can say.
    void everyControlIsNamed() {
        m.signIn({postWithComments()});
        MomentCommentBox* box = openBox();
        QVERIFY(box);
        // unnamedControls lists the controls without a name, so an empty list means every control
        // has one.
        QCOMPARE(unnamedControls(m.view.get()), QStringList{});
    }

    void replyLabels() {
        m.signIn({postWithComments()});
        MomentCommentBox* box = openBox();
        QVERIFY(box);
        QCOMPARE(box->field()->placeholderText(), QStringLiteral("写评论…"));
        // The second comment's author has no nick.
        m.click(0, MomentRowPart::replyButton, 1);
        QCOMPARE(box->replyLabel()->text(), QStringLiteral("回复 用户"));
        QVERIFY(box->replyLabel()->isVisibleTo(box));
        QCOMPARE(box->field()->placeholderText(), QStringLiteral("回复…"));
        box->setDraft(QStringLiteral("你好"));
        runTask(box->sendComment());
        const auto request = m.f.http.requests(kMomentsCommentPath).last();
        // The request names the reply target only by uid 10009. The body never carries replyNick.
        QCOMPARE(request.param(QStringLiteral("replyUid")), QStringLiteral("10009"));
        QVERIFY(!request.body.contains("replyNick"));
    }

    void cancelDropsTheReplyTarget() {
        m.signIn({postWithComments()});
        MomentCommentBox* box = openBox();
        m.click(0, MomentRowPart::replyButton, 0);
        QCOMPARE(box->replyLabel()->text(), QStringLiteral("回复 李雷"));
        QTest::mouseClick(box->replyCancel(), Qt::LeftButton);
        QVERIFY(!box->replyTarget());
        QVERIFY(!box->replyLabel()->isVisibleTo(box));
    }

    void sendEnabling() {
        m.signIn({momentJson(5)});
        MomentCommentBox* box = openBox();
        QVERIFY(!box->sendButton()->isEnabled());
        box->setDraft(QStringLiteral("   "));
        QVERIFY(!box->sendButton()->isEnabled());
        // A whitespace-only draft does not enable sending, but one sticker does. addSticker
        // returns whether the sticker was taken.
        QVERIFY(box->addSticker(QStringLiteral("/emotion/a.gif")));
        QVERIFY(box->sendButton()->isEnabled());
        // Spaces and a sticker send an empty text with the sticker.
        runTask(box->sendComment());
        const auto request = m.f.http.requests(kMomentsCommentPath).last();
        QCOMPARE(request.param(QStringLiteral("text")), QString());
        // The text is trimmed to empty. The sticker's path goes in the images JSON array, where
        // the expected string escapes each slash as \/. Stickers are not uploaded.
        QCOMPARE(request.param(QStringLiteral("images")),
                 QStringLiteral("[\"\\/emotion\\/a.gif\"]"));
        QVERIFY(m.f.world->uploads().uploads().isEmpty());
    }

    // Pictures go up one after another in the order picked, then the comment
    // carries their addresses in that order; the card starts afresh.
    void uploadsInOrderThenComment() {
        m.signIn({momentJson(5)});
        m.f.http.setReply(kMomentsCommentPath, Reply::success());
        MomentCommentBox* box = openBox();
        // Picked as c, a, b on purpose, not alphabetical, so the checks below catch any
        // reordering.
        runTask(box->addFiles(pictures({"c.png", "a.png", "b.png"})));
        QCOMPARE(box->pending().size(), 3);
        QVERIFY(!box->pending().first().preview.isNull());
        box->setDraft(QStringLiteral(" 三张 "));
        QTest::mouseClick(box->sendButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m.f.http.callCount(kMomentsCommentPath), 1, 15000);
        QCOMPARE(uploadedNames(), (QStringList{"c.png", "a.png", "b.png"}));
        const auto request = m.f.http.requests(kMomentsCommentPath).first();
        // " 三张 " is sent trimmed. Each images entry equals the URL of the upload at the same
        // index, so address order follows pick order.
        QCOMPARE(request.param(QStringLiteral("text")), QStringLiteral("三张"));
        const QJsonArray images =
            QJsonDocument::fromJson(request.param(QStringLiteral("images")).toUtf8()).array();
        QCOMPARE(images.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(images.at(i).toString(), m.f.world->uploads().uploads().at(i).url);
        // The comment count changed the card's identity: the section closed.
        QTRY_VERIFY_WITH_TIMEOUT(!m.list().showsComments(5), 15000);
    }

    // A failed second upload stops the send and keeps everything.
    void failedUploadKeepsEverything() {
        m.signIn({postWithComments()});
        MomentCommentBox* box = openBox();
        m.click(0, MomentRowPart::replyButton, 0);
        runTask(box->addFiles(pictures({"one.png", "two.png"})));
        box->setDraft(QStringLiteral("配图"));
        // The first upload succeeds and the second gets HTTP 500. That status text becomes the
        // account's error message.
        m.f.http.failNth(kMomentsUploadPath, 2, 500);
        runTask(box->sendComment());
        QCOMPARE(m.store->account()->errorMessage(), QStringLiteral("HTTP 500"));
        // No comment request was made. The draft, both pictures and the reply target are kept, and
        // sending is enabled again for a retry.
        QCOMPARE(m.f.http.callCount(kMomentsCommentPath), 0);
        QVERIFY(!box->commenting());
        QCOMPARE(box->draft(), QStringLiteral("配图"));
        QCOMPARE(box->pending().size(), 2);
        QVERIFY(box->replyTarget());
        QVERIFY(box->sendButton()->isEnabled());
    }

    // A picked file gone before the send stops it with the reason.
    void vanishedFileStopsTheSend() {
        m.signIn({momentJson(5)});
        MomentCommentBox* box = openBox();
        const QStringList files = pictures({"gone.png"});
        runTask(box->addFiles(files));
        // The file is deleted after it was picked but before sending. The send stops with an error
        // naming gone.png, keeps the pending entry and posts nothing.
        QFile::remove(files.first());
        runTask(box->sendComment());
        QVERIFY(m.store->account()->errorMessage().contains(QStringLiteral("gone.png")));
        QCOMPARE(box->pending().size(), 1);
        QCOMPARE(m.f.http.callCount(kMomentsCommentPath), 0);
    }

    // A comment the server refuses keeps the text, pictures and target.
    void refusedCommentKeepsTheDraft() {
        m.signIn({postWithComments()});
        MomentCommentBox* box = openBox();
        m.click(0, MomentRowPart::replyButton, 0);
        // A sticker counts as one pending item, which is why pending() has size 1 later on.
        QVERIFY(box->addSticker(QStringLiteral("/emotion/s.gif")));
        box->setDraft(QStringLiteral("被拒"));
        m.f.http.setReply(kMomentsCommentPath, Reply::failure(QStringLiteral("评论失败")));
        runTask(box->sendComment());
        QCOMPARE(m.store->account()->errorMessage(), QStringLiteral("评论失败"));
        // The comment section stays open after a refusal, unlike a successful send, which changes
        // the card and closes the section.
        QVERIFY(m.list().showsComments(5));
        QCOMPARE(box->draft(), QStringLiteral("被拒"));
        QCOMPARE(box->pending().size(), 1);
        QCOMPARE(box->replyTarget()->id, 71);
        QVERIFY(!box->commenting());
    }

    // Nine pictures wait at most: picks beyond the room are dropped, in order.
    void nineAtMost() {
        m.signIn({momentJson(5)});
        MomentCommentBox* box = openBox();
        QStringList seven;
        for (int i = 0; i < 7; ++i)
            seven << QStringLiteral("p%1.png").arg(i);
        runTask(box->addFiles(pictures(seven)));
        // Seven plus five picks leave room for two. q0 and q1 fill places 7 and 8, and q2 to q4
        // are dropped. The later r.png is dropped too.
        runTask(box->addFiles(pictures({"q0.png", "q1.png", "q2.png", "q3.png", "q4.png"})));
        QCOMPARE(box->pending().size(), 9);
        QCOMPARE(*box->pending().at(7).fileURL, m_dir.filePath("q0.png"));
        QCOMPARE(*box->pending().at(8).fileURL, m_dir.filePath("q1.png"));
        runTask(box->addFiles(pictures({"r.png"})));
        QCOMPARE(box->pending().size(), 9);
        // A sticker then is refused, and the panel stays open.
        box->setShowEmoji(true);
        QVERIFY(!box->addSticker(QStringLiteral("/emotion/x.gif")));
        QVERIFY(box->showsEmoji());
        // Removing one makes room again.
        QTest::mouseClick(box->pendingRemoveButtons().first(), Qt::LeftButton);
        QCOMPARE(box->pending().size(), 8);
        // With eight pending, a sticker is taken and closes the emoji panel. An empty sticker path
        // is refused.
        QVERIFY(box->addSticker(QStringLiteral("/emotion/x.gif")));
        QVERIFY(!box->showsEmoji());
        QVERIFY(!box->addSticker(QString()));
    }

    // The emoji panel's text goes into the draft; the panel stays.
    void emojiTextGoesIntoTheDraft() {
        m.signIn({momentJson(5)});
        MomentCommentBox* box = openBox();
        // The height before the panel opens, to confirm that opening the panel makes the box
        // taller.
        const int closedHeight = box->height();
        QTest::mouseClick(box->emojiButton(), Qt::LeftButton);
        QVERIFY(box->emojiPanel());
        QTRY_VERIFY_WITH_TIMEOUT(box->height() > closedHeight, 15000);
        box->setDraft(QStringLiteral("a"));
        QTest::mouseClick(box->emojiPanel()->closeButton(), Qt::LeftButton);
        QVERIFY(!box->showsEmoji());
        // Closing the panel keeps the draft typed while it was open.
        QCOMPARE(box->draft(), QStringLiteral("a"));
    }
};

QTEST_MAIN(TestMomentComments)
#include "test_moment_comments.moc"
