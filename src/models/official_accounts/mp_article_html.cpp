/*
 * Builds the HTML an article view loads: either a styled whole-article document or a bare page
 * around a body fragment. Both run their body through MpContentHelper::fixHTMLImageURLs, so
 * relative image sources point at the resource server. A view compares documentKey or fragmentKey
 * to decide whether to rebuild the page. heightTarget and heightChangeMatters turn a height
 * measured in the page into a clamped view height and ignore small jitter.
 */
#include "models/official_accounts/mp_article_html.h"

#include "config/app_config.h"
#include "models/official_accounts/mp_content_helper.h"

#include <cmath>

namespace kivo::MpArticleHTML {

namespace {

// The head ends on an open "<h1>", so buildHTML must append the escaped title and close the
// heading straight after it.
constexpr const char* kDocumentHead =
    "<html><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
    "<style>\n"
    "html, body { margin: 0; padding: 0; background: #fff; }\n"
    "body { font-family: -apple-system, BlinkMacSystemFont, sans-serif; font-size: 15px; "
    "line-height: 1.7; color: #222; padding: 20px 20px 28px 20px; word-wrap: break-word; }\n"
    "h1 { font-size: 22px; font-weight: 700; line-height: 1.35; margin: 0 0 12px; "
    "color: #111; }\n"
    ".meta { display: flex; align-items: center; gap: 8px; margin: 0 0 16px; color: #888; "
    "font-size: 12px; }\n"
    ".avatar { width: 28px; height: 28px; border-radius: 6px; object-fit: cover; "
    "background: #eee; }\n"
    ".cover { width: 100%; max-height: 160px; object-fit: cover; border-radius: 6px; "
    "display: block; margin: 0 0 16px; background: #f2f2f2; }\n"
    ".lock { background: rgba(255,149,0,0.12); color: #d98200; padding: 10px 12px; "
    "border-radius: 8px; font-size: 13px; margin: 0 0 14px; }\n"
    ".content img, .content video { max-width: 100%; height: auto; display: block; "
    "margin: 12px 0; }\n"
    ".content a { color: #05AD8A; }\n"
    "</style></head><body>\n<h1>";

// The fragment page carries no script of its own: page scripts never run in
// the article views, and the view measures the content from outside.
constexpr const char* kFragmentHead =
    "<html><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
    "<style>\n"
    "html, body { margin: 0; padding: 0; overflow: hidden !important; "
    "background: transparent; }\n"
    "body { font-family: -apple-system, BlinkMacSystemFont, sans-serif; font-size: 15px; "
    "line-height: 1.7; color: #222; word-wrap: break-word; }\n"
    "img, video { max-width: 100%; height: auto; display: block; margin: 12px 0; }\n"
    "img.mp-cover { width: 100%; max-height: 160px; object-fit: cover; border-radius: 6px; "
    "margin: 0 0 14px; background: #f2f2f2; }\n"
    "a { color: #05AD8A; }\n"
    "</style></head><body>";
constexpr const char* kFragmentTail = "</body></html>";

QString htmlTrimmedOrEmpty(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}

QString urlText(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

// The & goes first, so the entities written by the later steps are not escaped again: "a<b"
// becomes "a&lt;b", not "a&amp;lt;b".
QString escape(const QString& text) {
    QString out = text;
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    out.replace(u'"', QStringLiteral("&quot;"));
    return out;
}

QString combineBody(const MpArticle& article) {
    const QString content = htmlTrimmedOrEmpty(article.content);
    const QString summary = htmlTrimmedOrEmpty(article.summary);
    // Equal texts appear once: content "Hi" with summary "Hi" gives "Hi", and with summary "Bye"
    // gives "Hi\nBye". A missing text counts as empty.
    if (content.isEmpty()) return summary;
    if (summary.isEmpty() || summary == content) return content;
    return content + u'\n' + summary;
}

bool shouldEmbedCover(const MpArticle& article, const QString& body) {
    const std::optional<QUrl> cover = AppConfig::resolveResourceURL(article.cover);
    if (!cover) return false;
    const QString path = cover->path();
    // This is a plain substring test, so a cover at /a/x.png is skipped when the body mentions
    // /a/x.png, or x.png anywhere.
    if (!path.isEmpty() && body.contains(path)) return false;
    const QString fileName = cover->fileName();
    if (!fileName.isEmpty() && body.contains(fileName)) return false;
    // With no media URL, or one that does not resolve, nothing can duplicate the cover, so it is
    // shown.
    if (!article.mediaURL || article.mediaURL->isEmpty()) return true;
    const std::optional<QUrl> media = AppConfig::resolveResourceURL(article.mediaURL);
    if (!media) return true;
    return media->path() != cover->path();
}

QString buildHTML(const MpArticle& article) {
    // The body is fixed before shouldEmbedCover sees it, so a relative image reference in the body
    // is compared in its resolved form.
    const QString body = MpContentHelper::fixHTMLImageURLs(combineBody(article));
    QString avatarTag;
    if (const auto avatar = AppConfig::resolveResourceURL(article.mpAvatar);
        avatar && !urlText(*avatar).isEmpty())
        avatarTag = QStringLiteral("<img class=\"avatar\" src=\"") + escape(urlText(*avatar)) +
                    QStringLiteral("\" alt=\"\"/>");
    QString coverTag;
    if (shouldEmbedCover(article, body))
        if (const auto cover = AppConfig::resolveResourceURL(article.cover))
            coverTag = QStringLiteral("<img class=\"cover\" src=\"") + escape(urlText(*cover)) +
                       QStringLiteral("\" alt=\"\"/>");
    const QString lock = article.needFollow
                             ? QStringLiteral("<div class=\"lock\">关注后可查看全文</div>")
                             : QString();
    QString html;
    html.reserve(body.size() + 2048);
    html += QLatin1StringView(kDocumentHead);
    html += escape(article.title);
    html += QStringLiteral("</h1>\n<div class=\"meta\">");
    html += avatarTag;
    html += QStringLiteral("<span>") + escape(article.mpName.value_or(QString())) +
            QStringLiteral("</span><span>") + escape(article.createTime.value_or(QString())) +
            QStringLiteral("</span></div>\n");
    html += lock;
    html += u'\n';
    html += coverTag;
    html += QStringLiteral("\n<div class=\"content\">");
    // The body goes in unescaped, as markup; only the title, the account name and the time are
    // escaped.
    html += body;
    html += QStringLiteral("</div>\n</body></html>");
    return html;
}

// The key is built from id, content and cover only, so a change to any other field leaves the key
// unchanged; missing content or cover counts as empty.
QString documentKey(const MpArticle& article) {
    return QString::number(article.id) + u'|' + article.content.value_or(QString()) + u'|' +
           article.cover.value_or(QString());
}

QString buildFragmentPage(const QString& html, const std::optional<QUrl>& coverURL) {
    QString page = QLatin1StringView(kFragmentHead);
    if (coverURL) {
        QString src = urlText(*coverURL);
        // Only & and the double quote become entities, since the address sits inside a
        // double-quoted src.
        src.replace(u'&', QStringLiteral("&amp;"));
        src.replace(u'"', QStringLiteral("&quot;"));
        page += QStringLiteral("<img class=\"mp-cover\" src=\"") + src +
                QStringLiteral("\" alt=\"\"/>");
    }
    page += MpContentHelper::fixHTMLImageURLs(html);
    page += QLatin1StringView(kFragmentTail);
    return page;
}

// The cover's URL text is part of the key, so the same fragment with a different or removed cover
// gives a different key.
QString fragmentKey(const QString& html, const std::optional<QUrl>& coverURL) {
    return html + u'|' + (coverURL ? urlText(*coverURL) : QString());
}

std::optional<QUrl> baseURL() {
    QString base = AppConfig::resourceBase();
    while (base.startsWith(u'/'))
        base.remove(0, 1);
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl url(base + u'/', QUrl::StrictMode);
    // StrictMode parsing plus the host check rejects a base that is not an absolute URL naming a
    // server.
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    if (url.scheme() != u"http" && url.scheme() != u"https") return std::nullopt;
    return url;
}

bool articleBodyIsHTML(const MpArticle& article) {
    // Picture, video and audio articles use the native column whatever their text holds.
    if (article.contentType == MpArticle::kImage || article.contentType == MpArticle::kVideo ||
        article.contentType == MpArticle::kAudio)
        return false;
    const QString content = htmlTrimmedOrEmpty(article.content);
    if (!content.isEmpty()) return MpContentHelper::isHTML(content);
    const QString summary = htmlTrimmedOrEmpty(article.summary);
    if (!summary.isEmpty()) return MpContentHelper::isHTML(summary);
    // With no text at all, only a text-type article counts as HTML.
    return article.contentType == MpArticle::kText;
}

std::optional<double> heightTarget(const QVariant& reported) {
    double value = 0;
    // Only numeric variants are accepted; a string such as "120" gives nothing rather than being
    // converted.
    switch (reported.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        value = reported.toDouble();
        break;
    default:
        return std::nullopt;
    }
    if (!std::isfinite(value) || value <= 0) return std::nullopt;
    // For example, 120.2 rounds up to 121, gains 8 to reach 129 and stays in range, while 10
    // becomes 18 and is raised to 40.
    return std::clamp(std::ceil(value) + kHeightPadding, kMinHeight, kMaxHeight);
}

bool heightChangeMatters(double current, double target) {
    // The move must be strictly larger than 1.5: a change from 100 to 101.5 is ignored, and one to
    // 101.6 is taken.
    return std::abs(target - current) > kHeightTolerance;
}

} // namespace kivo::MpArticleHTML
