#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace fakezorq {

class FakeZorq;
struct RecordedRequest;

// The official accounts of the demo world: a verified enterprise account
// (followed by the demo user) with a two-level menu, a personal account
// without an introduction, an account behind a mini program, and one that a
// scan ticket follows; articles of every kind the reader shows (a whole
// HTML document, a picture, a video, an audio talk, prose with attachments
// and a lock, an HTML fragment), each with likes and comments; the
// accounts' conversations with their automatic replies. Follows, likes,
// comments and sent texts are remembered per signed-in viewer.
class DemoOfficialAccounts {
public:
    using ViewerOf = std::function<std::optional<qint64>(const RecordedRequest&)>;

    static constexpr qint64 kOfficial = 101;   // verified enterprise, followed, menu
    static constexpr qint64 kHiking = 102;     // personal, no intro, no replies
    static constexpr qint64 kMiniHelper = 103; // behind a mini program
    static constexpr qint64 kFood = 104;       // the scan ticket's account
    static constexpr qint64 kDocumentArticle = 3001;
    static constexpr qint64 kImageArticle = 3002;
    static constexpr qint64 kVideoArticle = 3003;
    static constexpr qint64 kAudioArticle = 3004;
    static constexpr qint64 kProseArticle = 3005;
    static constexpr qint64 kFragmentArticle = 3006;
    static constexpr const char* kTicket = "KIVO-MP-TICKET-0104-DEMO";

    DemoOfficialAccounts();

    // Routes the /mp/ paths, the article, like and comment paths among them,
    // and the pictures they name.
    void install(FakeZorq& http, ViewerOf viewerOf);

    // The demo chat's cards: an account card and an article card, as the
    // content of a card message.
    static QJsonObject accountCard();
    static QJsonObject articleCard();

    // Test hooks: the server's own state.
    bool follows(qint64 viewer, qint64 mpId) const;
    int commentCount(qint64 articleId) const;
    bool likedBy(qint64 articleId, qint64 viewer) const;

private:
    struct Account {
        qint64 id = 0;
        QString name;
        std::optional<QString> intro;
        qint64 accountType = 1;
        bool verified = false;
        qint64 fans = 0;
        QString loginname;
    };
    struct Article {
        qint64 id = 0;
        qint64 mpId = 0;
        QJsonObject fields; // title, content, cover, media, kind...
        qint64 views = 0;
        qint64 baseLikes = 0;
        QSet<qint64> likedBy;
        QList<QJsonObject> comments; // newest first
    };

    QJsonObject accountJson(const Account& account, qint64 viewer) const;
    QJsonObject articleJson(const Article& article, qint64 viewer) const;
    QJsonArray feedOf(qint64 mpId, qint64 viewer) const;
    const Account* account(qint64 id) const;
    Article* article(qint64 id);
    QJsonObject menuAnswer(qint64 menuId) const;
    QStringList picturePaths() const;

    QList<Account> m_accounts;
    QList<Article> m_articles;
    QHash<qint64, QSet<qint64>> m_follows;     // viewer -> accounts
    QHash<QString, QList<QJsonObject>> m_sent; // "viewer:mpId" -> the viewer's texts
    qint64 m_nextCommentId = 80000;
    qint64 m_nextItemId = 9000;
};

} // namespace fakezorq
