// The moment card: its layout (photo grid, video cover, counts, nick and
// text), the card's identity closing an open comment section, deleting
// (own posts only, the toast after the answer, one request on a double
// press), the video sheet's player, a card with very many comments laid
// out once per width, and the cards' buttons for screen readers and the
// keyboard.

#include "config/emoji_catalog.h"
#include "fakezorq/demo_world.h"
#include "services/store/account_store.h"
#include "support/keyboard_outline.h"
#include "support/moments_fixture.h"
#include "support/toast_recorder.h"
#include "support/unnamed_controls.h"
#include "views/moments/delegates/moment_row_delegate.h"
#include "views/moments/delegates/moment_row_layout.h"
#include "views/moments/moment_comment_box.h"
#include "views/moments/moment_video_player_sheet.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextLayout>

using namespace kivo;
using namespace kivo::test;
using fakezorq::Reply;

namespace {

MomentItem itemWithPhotos(int count) {
    MomentItem item;
    item.id = 1;
    item.uid = 5;
    item.nick = QStringLiteral("李雷");
    for (int i = 0; i < count; ++i)
        item.imagePaths << QStringLiteral("https://res.example/p%1.jpg").arg(i);
    return item;
}

// The card of row `row` as a screen reader finds it under the list.
QAccessibleInterface* accessibleCard(MomentListView& list, int row) {
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(&list);
    const QString name = list.model()->index(row, 0).data(Qt::AccessibleTextRole).toString();
    for (int i = 0; top && i < top->childCount(); ++i) {
        QAccessibleInterface* child = top->child(i);
        if (child && child->role() == QAccessible::ListItem &&
            child->text(QAccessible::Name) == name)
            return child;
    }
    return nullptr;
}

// The names of a card's controls, in order.
QStringList controlNames(QAccessibleInterface* card) {
    QStringList out;
    for (int i = 0; i < card->childCount(); ++i)
        if (card->child(i)->role() == QAccessible::PushButton)
            out << card->child(i)->text(QAccessible::Name);
    return out;
}

// Presses the card's control of that name through its action.
bool pressControl(QAccessibleInterface* card, const QString& name) {
    for (int i = 0; i < card->childCount(); ++i) {
        QAccessibleInterface* child = card->child(i);
        if (child->text(QAccessible::Name) != name || !child->actionInterface()) continue;
        child->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }
    return false;
}

MomentRowLayout layOut(const MomentItem& item, std::optional<qint64> me = std::nullopt) {
    MomentRowContext context;
    context.currentUid = me;
    return MomentRowLayout::make(item, 600, context);
}

} // namespace

class TestMomentRow : public QObject {
    Q_OBJECT

    MomentsFixture m;

    // The user's own moment, then another's with one comment, on screen.
    void showOwnAndCommentedCards() {
        QJsonObject commented = momentJson(4);
        commented.insert(QStringLiteral("comments"),
                         QJsonArray{QJsonObject{{"id", 71}, {"uid", 10002}, {"text", "好"}}});
        commented.insert(QStringLiteral("commentCount"), 1);
        m.signIn({momentJson(5, 10001), commented});
        m.show();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m.start()); }
    void cleanup() { m.tearDown(); }

    void photoGrid_data() {
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("height");
        QTest::newRow("one") << 1 << 1 << 1 << 180;
        QTest::newRow("two") << 2 << 2 << 1 << 90;
        QTest::newRow("three") << 3 << 3 << 1 << 90;
        QTest::newRow("seven") << 7 << 3 << 3 << 90;
    }

    void photoGrid() {
        QFETCH(int, photos);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, height);
        const MomentRowLayout l = layOut(itemWithPhotos(photos));
        QCOMPARE(l.photos.size(), photos);
        QSet<int> lefts;
        QSet<int> tops;
        for (const MomentPictureCell& cell : l.photos) {
            QCOMPARE(cell.rect.height(), height);
            lefts << cell.rect.left();
            tops << cell.rect.top();
        }
        QCOMPARE(int(lefts.size()), columns);
        QCOMPARE(int(tops.size()), rows);
        // One photo fills the column.
        if (photos == 1) QCOMPARE(l.photos.first().rect.width(), l.nick.width());
    }

    // Photos and a video: the grid above the cover.
    void gridAboveTheVideo() {
        MomentItem item = itemWithPhotos(2);
        item.videoURL = QStringLiteral("https://res.example/v.mp4");
        const MomentRowLayout l = layOut(item);
        QVERIFY(!l.video.isEmpty());
        QCOMPARE(l.video.height(), 180);
        QVERIFY(l.video.top() > l.photos.last().rect.bottom());
        QVERIFY(l.likeButton.top() > l.video.bottom());
    }

    void countsNickAndText_data() {
        QTest::addColumn<qint64>("likes");
        QTest::addColumn<qint64>("comments");
        QTest::addColumn<std::optional<QString>>("nick");
        QTest::addColumn<std::optional<QString>>("content");
        QTest::addColumn<QString>("likeText");
        QTest::addColumn<QString>("commentText");
        QTest::addColumn<QString>("nickText");
        QTest::addColumn<QString>("text"); // empty: no text line
        const std::optional<QString> none;
        const QString smile = EmojiCatalog::items().first().glyph;
        QTest::newRow("negative counts") << qint64(-3) << qint64(-2) << std::optional<QString>("a")
                                         << std::optional<QString>("x") << "0"
                                         << "-2"
                                         << "a"
                                         << "x";
        QTest::newRow("missing nick")
            << qint64(1) << qint64(0) << none << std::optional<QString>("x") << "1"
            << "0"
            << "用户"
            << "x";
        QTest::newRow("empty nick") << qint64(1) << qint64(0) << std::optional<QString>("")
                                    << std::optional<QString>("x") << "1"
                                    << "0"
                                    << ""
                                    << "x";
        QTest::newRow("no content")
            << qint64(0) << qint64(0) << std::optional<QString>("a") << none << "0"
            << "0"
            << "a"
            << "";
        QTest::newRow("spaces are shown") << qint64(0) << qint64(0) << std::optional<QString>("a")
                                          << std::optional<QString>("  ") << "0"
                                          << "0"
                                          << "a"
                                          << "  ";
        QTest::newRow("emoji codes") << qint64(0) << qint64(0) << std::optional<QString>("a")
                                     << std::optional<QString>("[微笑][不存在]") << "0"
                                     << "0"
                                     << "a" << smile + "[不存在]";
    }

    void countsNickAndText() {
        QFETCH(qint64, likes);
        QFETCH(qint64, comments);
        QFETCH(std::optional<QString>, nick);
        QFETCH(std::optional<QString>, content);
        QFETCH(QString, likeText);
        QFETCH(QString, commentText);
        QFETCH(QString, nickText);
        QFETCH(QString, text);
        MomentItem item;
        item.id = 3;
        item.likeCount = likes;
        item.commentCount = comments;
        item.nick = nick;
        item.content = content;
        const MomentRowLayout l = layOut(item);
        QCOMPARE(l.likeText, likeText);
        QCOMPARE(l.commentText, commentText);
        QCOMPARE(l.nickText, nickText);
        QCOMPARE(l.text ? l.text->text() : QString(), text);
    }

    // Pressing on a moment's text lays a read-only viewer over it in which
    // the text can be selected and copied.
    void textIsSelectable() {
        m.signIn({momentJson(5, 10002, QStringLiteral("可以选中的文字 [微笑]"))});
        m.show();
        const QRect text = m.list().partRect(0, MomentRowPart::text);
        QVERIFY(!text.isEmpty());
        QTest::mousePress(m.list().viewport(), Qt::LeftButton, {}, text.topLeft() + QPoint(2, 4));
        QTest::mouseRelease(m.list().viewport(), Qt::LeftButton, {}, text.topLeft() + QPoint(2, 4));
        QPlainTextEdit* viewer = m.list().selectionEditor();
        QVERIFY(viewer);
        QVERIFY(viewer->isReadOnly());
        QCOMPARE(viewer->toPlainText(),
                 QStringLiteral("可以选中的文字 ") + EmojiCatalog::items().first().glyph);
        viewer->selectAll();
        QCOMPARE(viewer->textCursor().selectedText(), viewer->toPlainText());
        QTest::keyClick(viewer, Qt::Key_Escape);
        QVERIFY(!m.list().selectionEditor());
    }

    void deleteOnlyOnOwnPosts() {
        MomentItem item = itemWithPhotos(0);
        QVERIFY(layOut(item, 5).hitTest(layOut(item, 5).deleteButton.center()).part ==
                MomentRowPart::deleteButton);
        QVERIFY(layOut(item, 6).deleteButton.isEmpty());
        QVERIFY(layOut(item).deleteButton.isEmpty());
    }

    // A screen reader finds each card's painted buttons under the card,
    // named as their tooltips, and pressing one there does what a click
    // does.
    void cardButtonsAreAccessible() {
        showOwnAndCommentedCards();
        QAccessibleInterface* own = accessibleCard(m.list(), 0);
        QVERIFY(own);
        QCOMPARE(controlNames(own), (QStringList{"删除", "点赞", "评论"}));
        QAccessibleInterface* other = accessibleCard(m.list(), 1);
        QVERIFY(other);
        QCOMPARE(controlNames(other), (QStringList{"点赞", "评论"}));

        // The comment section opens with its reply buttons.
        QVERIFY(pressControl(other, QStringLiteral("评论")));
        QVERIFY(m.list().showsComments(4));
        QCOMPARE(controlNames(other), (QStringList{"点赞", "评论", "回复"}));
        QVERIFY(pressControl(other, QStringLiteral("回复")));
        QVERIFY(m.list().commentBox(4));
        QCOMPARE(m.list().commentBox(4)->replyTarget()->id, 71);

        // (The server knows the post only from this feed: the like goes
        // through and the detail asked after it finds nothing.)
        m.f.http.setReply(kMomentsLikePath, Reply::success());
        const QString detail = QStringLiteral("/myzorq/moments/detail.zorq_x");
        const int details = m.f.http.callCount(detail);
        QVERIFY(pressControl(own, QStringLiteral("点赞")));
        QTRY_VERIFY_WITH_TIMEOUT(m.f.http.callCount(detail) > details, 15000);
        QCOMPARE(m.f.http.callCount(kMomentsLikePath), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!m.store->feeds()->momentsLoading(), 15000);
        QVERIFY(m.moments().at(0).liked);
        QAccessibleInterface* liked = accessibleCard(m.list(), 0);
        QVERIFY(liked);
        QCOMPARE(controlNames(liked), (QStringList{"删除", "取消点赞", "评论"}));
        QCOMPARE(unnamedControls(m.view.get()), QStringList{});
    }

    // The video cover is a button a screen reader finds by name, as its
    // tooltip says; pressing it there plays the video.
    void theVideoCoverIsNamed() {
        QJsonObject clip = momentJson(5);
        clip.insert(QStringLiteral("videoUrl"), m.f.http.baseUrl().toString() + "/demo/v.avi");
        m.signIn({clip});
        m.show();
        QAccessibleInterface* card = accessibleCard(m.list(), 0);
        QVERIFY(card);
        QCOMPARE(controlNames(card), (QStringList{"播放视频", "点赞", "评论"}));
        QTest::mouseMove(m.list().viewport(), m.list().partRect(0, MomentRowPart::video).center());
        QCOMPARE(m.list().viewport()->toolTip(), QStringLiteral("播放视频"));
        QCOMPARE(unnamedControls(m.view.get()), QStringList{});
        QVERIFY(pressControl(card, QStringLiteral("播放视频")));
        QTRY_VERIFY_WITH_TIMEOUT(m.list().videoSheet() && m.list().videoSheet()->isVisible(),
                                 15000);
        m.list().videoSheet()->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m.list().videoSheet(), 15000);
    }

    // Tab reaches the feed; Up and Down move among the cards, Left and
    // Right among the current card's buttons, outlined, and Space and
    // Return press them. A comment section opened from the keyboard takes
    // the typing; Shift+Tab leads back to the card, and so does the sent
    // comment that closes the section.
    void theKeyboardLikesCommentsAndReplies() {
        showOwnAndCommentedCards();
        m.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m.view.get()));
        MomentListView& list = m.list();
        QVERIFY(list.focusPolicy() & Qt::TabFocus);
        list.setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list.hasFocus());
        const auto card = [&](int row) { return list.visualRect(list.model()->index(row, 0)); };
        // The button of the current card that is outlined; empty for none.
        const auto on = [&] {
            const int row = list.currentIndex().row();
            const QList<std::pair<MomentRowPart, QString>> buttons{
                {MomentRowPart::deleteButton, QStringLiteral("删除")},
                {MomentRowPart::likeButton, QStringLiteral("点赞")},
                {MomentRowPart::commentButton, QStringLiteral("评论")},
                {MomentRowPart::replyButton, QStringLiteral("回复")}};
            for (const auto& [part, name] : buttons) {
                const QRect rect = list.partRect(row, part, 0);
                if (!rect.isEmpty() && outlinedAt(list.viewport(), rect.adjusted(-4, -4, 4, 4)))
                    return name;
            }
            return QString();
        };
        QCOMPARE(list.currentIndex().row(), 0);
        QCOMPARE(on(), QString());
        QVERIFY(outlinedAt(list.viewport(), card(0)));

        QStringList walked;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(&list, Qt::Key_Right);
            walked << on();
        }
        QCOMPARE(walked, (QStringList{"删除", "点赞", "评论", "评论"}));
        QVERIFY(!outlinedAt(list.viewport(), card(0)));
        QTest::keyClick(&list, Qt::Key_Left);
        QCOMPARE(on(), QStringLiteral("点赞"));

        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.currentIndex().row(), 1);
        QCOMPARE(on(), QString());
        QVERIFY(outlinedAt(list.viewport(), card(1)));
        QVERIFY(!outlinedAt(list.viewport(), card(0)));
        QTest::keyClick(&list, Qt::Key_Right);
        QTest::keyClick(&list, Qt::Key_Right);
        QCOMPARE(on(), QStringLiteral("评论"));
        QTest::keyClick(&list, Qt::Key_Space);
        QVERIFY(list.showsComments(4));
        MomentCommentBox* box = list.commentBox(4);
        QVERIFY(box);
        QTRY_VERIFY(box->field()->hasFocus());
        // Keys the field does not use stay out of the cards.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Up, Qt::Key_Down, Qt::Key_Space})
            QTest::keyClick(box->field(), key);
        QVERIFY(list.showsComments(4));
        QCOMPARE(list.currentIndex().row(), 1);
        QVERIFY(box->field()->hasFocus());
        box->emojiButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box->emojiButton(), Qt::Key_Backtab);
        QTRY_VERIFY(list.hasFocus());
        QCOMPARE(on(), QStringLiteral("评论"));

        QTest::keyClick(&list, Qt::Key_Right);
        QCOMPARE(on(), QStringLiteral("回复"));
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(box->replyTarget()->id, 71);
        QTRY_VERIFY(box->field()->hasFocus());
        m.f.http.setReply(kMomentsCommentPath, Reply::success());
        QTest::keyClicks(box->field(), QStringLiteral("ok"));
        QTest::keyClick(box->field(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box->sendButton());
        QTest::keyClick(box->sendButton(), Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(m.f.http.callCount(kMomentsCommentPath), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!list.showsComments(4), 15000);
        QTRY_VERIFY(list.hasFocus());
        QCOMPARE(list.currentIndex().row(), 1);

        // (The server knows the post only from this feed: the like goes
        // through and the detail asked after it finds nothing.)
        m.f.http.setReply(kMomentsLikePath, Reply::success());
        QTest::keyClick(&list, Qt::Key_Up);
        QTest::keyClick(&list, Qt::Key_Right);
        QTest::keyClick(&list, Qt::Key_Right);
        QCOMPARE(on(), QStringLiteral("点赞"));
        QTest::keyClick(&list, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(m.moments().at(0).liked, 15000);
        QCOMPARE(on(), QStringLiteral("点赞"));
        QCOMPARE(accessibleCard(list, 0)->child(1)->text(QAccessible::Name),
                 QStringLiteral("取消点赞"));

        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, card(0).topLeft() + QPoint(4, 4));
        QCOMPARE(on(), QString());
    }

    // A comment section opened from the keyboard on a card at the window's
    // lower edge: the feed scrolls the field that takes the typing into
    // view, and so the focused send button after it.
    void theKeyboardsCommentFieldIsScrolledIntoView() {
        QJsonArray feed;
        for (qint64 id = 9; id >= 4; --id)
            feed.append(momentJson(id));
        m.signIn(feed);
        m.show();
        m.view->resize(760, 520);
        m.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m.view.get()));
        MomentListView& list = m.list();
        list.setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list.hasFocus());
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&list, Qt::Key_Down);
        const int row = list.currentIndex().row();
        QCOMPARE(row, 3);
        const auto commentButton = [&]() -> QRect {
            for (const PaintedRows::Control& control : list.rowControls(row))
                if (control.name == QStringLiteral("评论")) return control.rect;
            return {};
        };
        // The card's "评论" sits on the viewport's lower edge.
        QScrollBar* bar = list.verticalScrollBar();
        const int page = list.viewport()->height();
        bar->setValue(bar->value() + commentButton().bottom() - (page - 1));
        QCOMPARE(commentButton().bottom(), page - 1);
        for (int i = 0; i < 4 && list.keyboardRowControl() != int(MomentRowPart::commentButton);
             ++i)
            QTest::keyClick(&list, Qt::Key_Right);
        QCOMPARE(list.keyboardRowControl(), int(MomentRowPart::commentButton));
        QCOMPARE(commentButton().bottom(), page - 1);
        QTest::keyClick(&list, Qt::Key_Space);
        const qint64 id = m.moments().at(row).id;
        QVERIFY(list.commentBox(id));
        QWidget* field = list.commentBox(id)->field();
        QTRY_VERIFY(field->hasFocus());
        const auto inView = [&list](QWidget* widget) {
            return list.viewport()->rect().contains(
                QRect(widget->mapTo(list.viewport(), QPoint()), widget->size()));
        };
        QTRY_VERIFY(inView(field));
        QTest::keyClicks(field, QStringLiteral("ok"));
        QTest::keyClick(field, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        QVERIFY(list.commentBox(id)->isAncestorOf(next));
        QTRY_VERIFY(inView(next));
    }

    // A like changes the card's identity: the open section closes and the
    // typed text goes.
    void likeClosesTheOpenSection() {
        m.signIn({momentJson(5), momentJson(4)});
        m.show();
        m.click(0, MomentRowPart::commentButton);
        MomentCommentBox* box = m.list().commentBox(5);
        QVERIFY(box);
        box->setDraft(QStringLiteral("写了一半"));
        QCOMPARE(MomentListView::rowKey(m.moments().at(0)), QStringLiteral("5-false-0-0"));
        m.click(0, MomentRowPart::likeButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m.list().showsComments(5), 15000);
        QVERIFY(!m.list().commentBox(5));
        QCOMPARE(MomentListView::rowKey(m.moments().at(0)), QStringLiteral("5-true-1-0"));
        // Opened again, it starts empty.
        m.click(0, MomentRowPart::commentButton);
        QVERIFY(m.list().commentBox(5));
        QCOMPARE(m.list().commentBox(5)->draft(), QString());
    }

    // A refresh that leaves the identity alone keeps the open section.
    void refreshKeepsAnUnchangedSection() {
        m.signIn({momentJson(5), momentJson(4)});
        m.show();
        m.click(1, MomentRowPart::commentButton);
        m.list().commentBox(4)->setDraft(QStringLiteral("还在"));
        runTask(m.store->feeds()->refreshMoments(true, true));
        QVERIFY(m.list().showsComments(4));
        QCOMPARE(m.list().commentBox(4)->draft(), QStringLiteral("还在"));
    }

    void deleteShowsTheToastAfterTheAnswer() {
        m.signIn({momentJson(5, 10001), momentJson(4, 10002)});
        m.f.http.setReply(kMomentsDeletePath, Reply::success());
        m.f.http.delayNth(kMomentsDeletePath, 1, 300);
        m.show();
        ToastRecorder toasts(*m.store);
        QVERIFY(m.list().partRect(1, MomentRowPart::deleteButton).isEmpty());
        m.click(0, MomentRowPart::deleteButton);
        m.click(0, MomentRowPart::deleteButton);
        QTRY_COMPARE_WITH_TIMEOUT(m.f.http.callCount(kMomentsDeletePath), 1, 15000);
        QVERIFY(!toasts.contains(QStringLiteral("已删除")));
        QCOMPARE(m.moments().count(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(m.moments().count(), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("已删除")), 15000);
        QCOMPARE(m.f.http.callCount(kMomentsDeletePath), 1);
        QCOMPARE(m.f.http.requests(kMomentsDeletePath).first().param(QStringLiteral("momentId")),
                 QStringLiteral("5"));
    }

    // Two rows with one id: a delete removes both.
    void deleteRemovesEveryCopy() {
        m.signIn({momentJson(5, 10001), momentJson(4)});
        m.f.http.setReply(kMomentsDeletePath, Reply::success());
        m.show();
        // A list may hold one post twice (the server's pages are read each
        // post once, but nothing else forbids it).
        QList<MomentItem> rows = m.moments().items();
        rows.append(rows.first());
        m.moments().replaceAll(rows);
        QCOMPARE(m.moments().count(), 3);
        runTask(m.store->feeds()->deleteMoment(m.moments().at(0)));
        QCOMPARE(listedIds(&m.moments()), QList<qint64>{4});
    }

    void refusedDeleteKeepsThePost() {
        m.signIn({momentJson(5, 10001)});
        m.f.http.setReply(kMomentsDeletePath, Reply::failure(QStringLiteral("无权删除")));
        m.show();
        ToastRecorder toasts(*m.store);
        runTask(m.store->feeds()->deleteMoment(m.moments().at(0)));
        QCOMPARE(m.moments().count(), 1);
        QCOMPARE(m.store->account()->errorMessage(), QStringLiteral("无权删除"));
        QVERIFY(!toasts.contains(QStringLiteral("已删除")));
        QVERIFY(!m.store->feeds()->isDeletingMoment(5));
    }

    // The player exists only while its sheet is shown; closing stops it.
    void playerStopsOnClose() {
        QJsonObject clip = momentJson(5);
        clip.insert(QStringLiteral("videoUrl"), m.f.http.baseUrl().toString() + "/demo/v.avi");
        m.signIn({clip});
        m.show();
        m.click(0, MomentRowPart::video);
        QTRY_VERIFY_WITH_TIMEOUT(m.list().videoSheet() && m.list().videoSheet()->isVisible(),
                                 15000);
        MomentVideoPlayerSheet* sheet = m.list().videoSheet();
        QVERIFY(sheet->player());
        QCOMPARE(sheet->player()->source(), QUrl(m.f.http.baseUrl().toString() + "/demo/v.avi"));
        QCOMPARE(sheet->minimumSize(), QSize(640, 400));
        QPointer<QMediaPlayer> player(sheet->player());
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m.list().videoSheet(), 15000);
        QVERIFY(!player);
    }

    // A card with 10,000 comments is laid out once for its width, however
    // often it is painted or scrolled past.
    void manyCommentsLaidOutOncePerWidth() {
        QJsonObject busy = momentJson(5);
        QJsonArray comments;
        for (int i = 0; i < 10000; ++i)
            comments.append(QJsonObject{{"id", 100000 + i}, {"nick", "n"}, {"text", "好"}});
        busy.insert(QStringLiteral("comments"), comments);
        m.signIn({busy, momentJson(4)});
        m.show();
        m.click(0, MomentRowPart::commentButton);
        MomentRowDelegate* delegate = m.list().rowDelegate();
        const int made = delegate->layoutsMade();
        QScrollBar* bar = m.list().verticalScrollBar();
        for (int step = 0; step < 20; ++step) {
            bar->setValue(bar->maximum() * step / 20);
            m.list().viewport()->repaint();
        }
        QCOMPARE(delegate->layoutsMade(), made);
        m.view->resize(m.view->width() - 40, m.view->height());
        QCoreApplication::processEvents();
        m.list().viewport()->repaint();
        QVERIFY(delegate->layoutsMade() > made);
        QVERIFY(delegate->layoutsMade() <= made + 2);
    }
};

QTEST_MAIN(TestMomentRow)
#include "test_moment_row.moc"
