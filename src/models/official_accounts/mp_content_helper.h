#pragma once

// What every article renderer does with the free text of an article body:
// tell HTML from a bare media path, split prose from the media it names,
// and make the image addresses of an HTML fragment absolute on the resource
// server. Pure and thread-safe, so long articles go through it on the
// thread pool; nothing here fails: bad input gives empty or unchanged
// results.

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace kivo::MpContentHelper {

struct Parsed {
    // The prose left, as plain text with line breaks, trimmed.
    QString text;
    // The absolute URLs taken out of the text, in the order collected,
    // without duplicates.
    QList<QUrl> mediaURLs;

    bool operator==(const Parsed&) const = default;
};

// Whether the text holds one of the markers "<img", "<p", "<div", "<br",
// "<a " or "</", in any case.
bool isHTML(const QString& text);

// Whether the text, trimmed, is one server path or URL of a picture, video
// or audio file, or a bare picture file name.
bool isLikelyMediaPath(const QString& text);

// The prose of a body and the attachments, pictures and media paths it
// names, resolved on the resource server.
Parsed parse(const std::optional<QString>& text);

// The fragment with every relative image source made absolute on the
// resource server and every "img=" tag rewritten as a proper image tag.
// Addresses go in fully encoded; an address that does not resolve goes in
// escaped, so that no value can leave its attribute.
QString fixHTMLImageURLs(const QString& html);

// `&`, `"` and `<` written as entities: a text that is safe inside a
// double-quoted attribute.
QString escapeAttribute(const QString& text);

} // namespace kivo::MpContentHelper
