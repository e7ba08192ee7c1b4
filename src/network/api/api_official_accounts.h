#pragma once

// Official accounts: discovery and following, articles and comments, the
// conversation with an account and its menu, and following by a scan ticket.

#include "models/official_accounts/mp_account.h"
#include "models/official_accounts/mp_article.h"
#include "models/official_accounts/mp_article_comment.h"
#include "models/official_accounts/mp_menu_button.h"
#include "models/official_accounts/mp_menu_click_result.h"
#include "models/official_accounts/mp_scan_info.h"
#include "models/official_accounts/mp_session_feed_item.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo::APIService {

// Both lists leave out the accounts behind mini programs.
QCoro::Task<QList<MpAccount>> mpRecommend(int pageNumber);
QCoro::Task<QList<MpAccount>> mpFollowList(int pageNumber);
// Falls back to the inbox (without the account) when discovery fails.
QCoro::Task<QList<MpArticle>> mpDiscoverArticles(int pageNumber,
                                                 std::optional<qint64> mpId = std::nullopt);
QCoro::Task<> mpFollow(qint64 mpId);
QCoro::Task<> mpUnfollow(qint64 mpId);
// "公众号不存在" when the answer holds no account.
QCoro::Task<MpAccount> mpDetail(qint64 mpId);

// "文章不存在" when the answer holds no article.
QCoro::Task<MpArticle> mpArticle(qint64 articleId);
// Toggles: the same request likes and unlikes.
QCoro::Task<> mpArticleLike(qint64 articleId);
QCoro::Task<QList<MpArticleComment>> mpArticleComments(qint64 articleId, int pageNumber);
QCoro::Task<> mpArticleCommentAdd(qint64 articleId, QString text);

QCoro::Task<QList<MpSessionFeedItem>> mpSessionFeedItems(qint64 mpId, int pageNumber);
// The feed items that stand for articles, as articles.
QCoro::Task<QList<MpArticle>> mpSessionFeed(qint64 mpId, int pageNumber);
// The account's immediate replies, possibly none.
QCoro::Task<QStringList> mpSendMsg(qint64 mpId, QString content);
QCoro::Task<QList<MpMenuButton>> mpMenu(qint64 mpId);
// What a leaf button does. A link comes back as data for the caller to open
// (http and https only); nothing is opened here.
QCoro::Task<MpMenuClickResult> mpMenuClick(qint64 mpId, qint64 menuId);

// The account a scan ticket names; the record holds only the ticket when the
// answer names none.
QCoro::Task<MpScanInfo> mpScanInfo(QString ticket);
QCoro::Task<> mpScanConfirm(QString ticket);

} // namespace kivo::APIService
