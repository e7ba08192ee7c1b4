/*
 * Decides how an article body is drawn. of tests the audio, video and image kinds first, each
 * needing a media path that resolves to a URL. Otherwise it combines content and summary into one
 * body, parses it once, and picks html, singleImage or prose. showsCover and withoutCover hold the
 * cover rule shared by of, shouldShowCover and contentImageURLsOf, so all three give the same
 * answers. Every path goes through AppConfig::resolveResourceURL.
 */
#include "models/official_accounts/mp_article_body_plan.h"

#include "config/app_config.h"
#include "models/official_accounts/mp_content_helper.h"

namespace kivo {

namespace {

QString trimmedOrEmpty(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}

bool sameFile(const QUrl& a, const QUrl& b) {
    // Two URLs name the same file when their encoded forms match, or when their paths alone match
    // even though host or query differ.
    return a.toString(QUrl::FullyEncoded) == b.toString(QUrl::FullyEncoded) || a.path() == b.path();
}

QString summaryProse(const MpArticle& article) {
    // A missing or empty summary gives empty text without a parse.
    if (!article.summary || article.summary->isEmpty()) return {};
    return MpContentHelper::parse(article.summary).text;
}

} // namespace

std::optional<QString> MpArticleBodyPlan::mediaPath(const MpArticle& article) {
    // An empty mediaURL falls through to the content test.
    if (article.mediaURL && !article.mediaURL->isEmpty()) return article.mediaURL;
    if (article.content && MpContentHelper::isLikelyMediaPath(*article.content))
        return article.content;
    return std::nullopt;
}

std::optional<QString> MpArticleBodyPlan::combineBody(const MpArticle& article) {
    const QString content = trimmedOrEmpty(article.content);
    const QString summary = trimmedOrEmpty(article.summary);
    if (content.isEmpty() && summary.isEmpty()) return std::nullopt;
    if (content.isEmpty()) return summary;
    // Example: content "A" with summary "A" gives "A"; content "A" with summary "B" gives "A\nB".
    if (summary.isEmpty() || summary == content) return content;
    return content + u'\n' + summary;
}

bool MpArticleBodyPlan::isSameResource(const QUrl& url, const QString& path) {
    // A path that resolves is compared as a URL. Otherwise either path may end the other; for
    // example, "/img/a.png" and "a.png" match.
    if (const std::optional<QUrl> resolved = AppConfig::resolveResourceURL(path))
        return sameFile(url, *resolved);
    const QString urlPath = url.path();
    return urlPath.endsWith(path) || path.endsWith(urlPath);
}

namespace {

// The cover rule over a body already parsed once.
bool showsCover(const MpArticle& article, const std::optional<QString>& body,
                const QList<QUrl>& bodyURLs) {
    const std::optional<QUrl> cover = AppConfig::resolveResourceURL(article.cover);
    // A cover that does not resolve is never shown.
    if (!cover) return false;
    // A cover that is the media file itself is hidden, so the same picture is not drawn twice.
    if (const auto media = MpArticleBodyPlan::mediaPath(article);
        media && MpArticleBodyPlan::isSameResource(*cover, *media))
        return false;
    // The same holds when the whole body is a path to the cover picture.
    if (body && MpContentHelper::isLikelyMediaPath(*body) &&
        MpArticleBodyPlan::isSameResource(*cover, *body))
        return false;
    if (bodyURLs.isEmpty()) return true;
    // A body that begins with the cover picture shows it once, in its place.
    return !sameFile(*cover, bodyURLs.first());
}

QList<QUrl> withoutCover(QList<QUrl> urls, const MpArticle& article, bool coverShown) {
    // While the cover is hidden, the body keeps every picture, the cover's copies included.
    if (!coverShown) return urls;
    const std::optional<QUrl> cover = AppConfig::resolveResourceURL(article.cover);
    if (!cover) return urls;
    // Removes every occurrence of the cover, not only the first.
    urls.removeIf([&cover](const QUrl& url) { return sameFile(url, *cover); });
    return urls;
}

} // namespace

bool MpArticleBodyPlan::shouldShowCover(const MpArticle& article) {
    const std::optional<QString> body = combineBody(article);
    // Combines and parses the body anew on each call, as contentImageURLsOf and of also do.
    return showsCover(article, body, MpContentHelper::parse(body).mediaURLs);
}

QList<QUrl> MpArticleBodyPlan::contentImageURLsOf(const MpArticle& article) {
    const std::optional<QString> body = combineBody(article);
    const QList<QUrl> urls = MpContentHelper::parse(body).mediaURLs;
    return withoutCover(urls, article, showsCover(article, body, urls));
}

MpArticleBodyPlan MpArticleBodyPlan::of(const MpArticle& article) {
    MpArticleBodyPlan plan;
    const std::optional<QString> media = mediaPath(article);
    const std::optional<QUrl> mediaURL = AppConfig::resolveResourceURL(media);
    const std::optional<QUrl> cover = AppConfig::resolveResourceURL(article.cover);
    // Audio shows no cover even when the article has one.
    if (mediaURL && article.contentType == MpArticle::kAudio) {
        plan.kind = Kind::audio;
        plan.mediaURL = mediaURL;
        plan.summaryText = summaryProse(article);
        return plan;
    }
    if (mediaURL && article.contentType == MpArticle::kVideo) {
        plan.kind = Kind::video;
        plan.mediaURL = mediaURL;
        // The video keeps the cover unless it names the media file itself.
        if (cover && !isSameResource(*cover, *media)) plan.coverURL = cover;
        plan.summaryText = summaryProse(article);
        return plan;
    }
    // The image kind shows neither a cover nor the summary.
    if (mediaURL && article.contentType == MpArticle::kImage) {
        plan.kind = Kind::image;
        plan.mediaURL = mediaURL;
        return plan;
    }
    // A media kind whose path does not resolve falls through here and is drawn as a body, like any
    // other contentType.
    const std::optional<QString> body = combineBody(article);
    const MpContentHelper::Parsed parsed = MpContentHelper::parse(body);
    const bool showCover = showsCover(article, body, parsed.mediaURLs);
    if (body && MpContentHelper::isHTML(*body)) {
        plan.kind = Kind::html;
        // The HTML keeps the cover by the same rule, with its image addresses made absolute.
        plan.html = MpContentHelper::fixHTMLImageURLs(*body);
        if (showCover) plan.coverURL = cover;
        return plan;
    }
    // A body that is one media path but does not resolve is drawn as prose instead.
    if (body && MpContentHelper::isLikelyMediaPath(*body))
        if (const auto single = AppConfig::resolveResourceURL(body)) {
            plan.kind = Kind::singleImage;
            plan.mediaURL = single;
            return plan;
        }
    plan.kind = Kind::prose;
    if (showCover) plan.coverURL = cover;
    plan.contentImageURLs = withoutCover(parsed.mediaURLs, article, showCover);
    plan.proseText = parsed.text;
    // The placeholder shows only when there is no prose, no picture and no cover.
    plan.showPlaceholder =
        plan.proseText.isEmpty() && plan.contentImageURLs.isEmpty() && !showCover;
    return plan;
}

} // namespace kivo
