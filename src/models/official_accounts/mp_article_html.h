#pragma once

// The HTML pages an article is shown in: the whole-article document and the
// page around a body fragment that sizes itself to its content, the keys
// that decide when a view reloads, the base URL both load with, and the
// reader's choice between the document and the native column. Pure.

#include "models/official_accounts/mp_article.h"

#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace kivo::MpArticleHTML {

// `&`, `<`, `>` and `"` written as entities, in that order.
QString escape(const QString& text);

// Content and summary trimmed: the content, the summary when the content is
// empty, or both on two lines when they differ.
QString combineBody(const MpArticle& article);

// Whether the cover goes above the body: it resolves, the body does not
// already hold it (by path or file name) and it is not the media file.
bool shouldEmbedCover(const MpArticle& article, const QString& body);

// The whole article as one styled document.
QString buildHTML(const MpArticle& article);

// What a document view was built from: it reloads only when this changes,
// never on a like or a count.
QString documentKey(const MpArticle& article);

// The page around a body fragment, with the cover above it when given.
QString buildFragmentPage(const QString& html, const std::optional<QUrl>& coverURL);
QString fragmentKey(const QString& html, const std::optional<QUrl>& coverURL);

// The resource server with one "/" after it, when that is an http(s) URL;
// nothing otherwise.
std::optional<QUrl> baseURL();

// Whether the reader shows the article as one document rather than as a
// native column.
bool articleBodyIsHTML(const MpArticle& article);

// Measured content heights become view heights: rounded up, 8 added, kept
// between 40 and 30000. Nothing for a value that is no finite number above 0.
inline constexpr double kHeightPadding = 8;
inline constexpr double kMinHeight = 40;
inline constexpr double kMaxHeight = 30000;
// A new height is taken only when it moves by more than this.
inline constexpr double kHeightTolerance = 1.5;
std::optional<double> heightTarget(const QVariant& reported);
bool heightChangeMatters(double current, double target);

} // namespace kivo::MpArticleHTML
