#pragma once

// What the native column draws for an article body: which of six renderings
// applies and everything it shows, decided once from the article (on the
// thread pool for long ones) so that the view only lays it out. Pure.

#include "models/official_accounts/mp_article.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace kivo {

struct MpArticleBodyPlan {
    enum class Kind {
        audio,       // a link to the audio, then the summary's prose
        video,       // a link to the video, the cover, then the summary's prose
        image,       // the media picture alone
        html,        // a self-sizing fragment
        singleImage, // the one picture the body names, alone
        prose,       // cover, pictures of the body, then its prose
    };

    Kind kind = Kind::prose;
    // The audio or video link, the media picture, or the single image.
    std::optional<QUrl> mediaURL;
    // The cover box above the body (video, prose) or inside the fragment.
    std::optional<QUrl> coverURL;
    // The summary's prose under an audio or video link; empty for none.
    QString summaryText;
    // The fragment, its image addresses made absolute.
    QString html;
    // Pictures of the body, in order, the cover left out while it shows.
    QList<QUrl> contentImageURLs;
    // The body's prose; empty for none.
    QString proseText;
    // "暂无正文内容": nothing else would show.
    bool showPlaceholder = false;

    static MpArticleBodyPlan of(const MpArticle& article);

    // The media path: mediaURL when not empty, else the content as it came
    // when it is one media path.
    static std::optional<QString> mediaPath(const MpArticle& article);
    // Content and summary trimmed, both on two lines when they differ;
    // nothing when both are empty.
    static std::optional<QString> combineBody(const MpArticle& article);
    static bool shouldShowCover(const MpArticle& article);
    static QList<QUrl> contentImageURLsOf(const MpArticle& article);
    // Whether a URL and a path text name the same file.
    static bool isSameResource(const QUrl& url, const QString& path);

    bool operator==(const MpArticleBodyPlan&) const = default;
};

} // namespace kivo
