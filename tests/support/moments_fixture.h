#pragma once

// The moments tab against the real store and the local server: a signed-in
// store whose feed answers the posts a test gives, and the tab's view shown
// offscreen at a fixed size.

#include "fakezorq/fake_zorq.h"
#include "services/avatars/remote_picture_loader.h"
#include "services/store/feed_store.h"
#include "services/store/lists/moment_list_model.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "views/moments/moment_list_view.h"
#include "views/moments/moments_view.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

namespace kivo::test {

inline const QString kMomentsFeedPath = QStringLiteral("/myzorq/moments/feed.zorq_x");
inline const QString kMomentsUserFeedPath = QStringLiteral("/myzorq/moments/userFeed.zorq_x");
inline const QString kMomentsLikePath = QStringLiteral("/myzorq/moments/like.zorq_x");
inline const QString kMomentsDeletePath = QStringLiteral("/myzorq/moments/del.zorq_x");
inline const QString kMomentsCommentPath = QStringLiteral("/myzorq/moments/commentAdd.zorq_x");
inline const QString kMomentsCoverPath = QStringLiteral("/myzorq/moments/setCover.zorq_x");
inline const QString kMomentsUploadPath = QStringLiteral("/myzorq/upload/file");

// A post as the server sends it.
inline QJsonObject momentJson(qint64 id, qint64 uid = 10002, const QString& text = {}) {
    return QJsonObject{{"id", id},
                       {"uid", uid},
                       {"nick", uid == 10001 ? QStringLiteral("演示用户") : QStringLiteral("李雷")},
                       {"text", text.isEmpty() ? QStringLiteral("动态%1").arg(id) : text},
                       {"likeCount", 0},
                       {"liked", false},
                       {"comments", QJsonArray()}};
}

struct MomentsFixture {
    StoreFixture f;
    std::unique_ptr<AppState> store;
    std::unique_ptr<RemotePictureLoader> pictures;
    std::unique_ptr<MomentsView> view;

    bool start() { return f.start(); }

    // Signed in as the demo user; the feed answers `rows` (all of them when
    // hasMore is false).
    void signIn(const QJsonArray& rows, bool hasMore = false) {
        f.reset();
        f.http.setReply(kMomentsFeedPath, feedPage(rows, hasMore));
        store = f.signedIn();
        pictures = std::make_unique<RemotePictureLoader>();
    }

    // The tab, shown; waits for its first page.
    MomentsView& show() {
        view = std::make_unique<MomentsView>(*store, pictures.get());
        view->resize(760, 900);
        view->show();
        // The first page was asked for when the tab showed.
        [[maybe_unused]] const bool loaded =
            QTest::qWaitFor([this] { return !store->feeds()->momentsLoading(); }, 15000);
        return *view;
    }

    void tearDown() {
        view.reset();
        store.reset();
        pictures.reset();
    }

    MomentListView& list() { return *view->list(); }
    MomentListModel& moments() { return *store->feeds()->moments(); }

    // Clicks a part of a row as the user does.
    void click(int row, MomentRowPart part, int comment = -1) {
        const QRect rect = list().partRect(row, part, comment);
        QVERIFY2(!rect.isEmpty(), "the row has no such part");
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, rect.center());
    }
};

} // namespace kivo::test
