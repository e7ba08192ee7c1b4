#pragma once

#include <QUrl>

namespace kivo {

// Opens outside URLs (links in messages, server-given pages, help links) in
// the default browser. Only http and https are handed over: a link from a
// server or a peer must never reach "file:", a custom launcher scheme or a
// script handler. A refused URL is logged and answered with false.
bool openExternalUrl(const QUrl& url);

// Whether openExternalUrl would hand the URL over: a valid http or https URL
// with a host.
bool isOpenableExternalUrl(const QUrl& url);

// Opens a "mailto:" link in the default mail client; any other scheme is
// refused and logged. Answers whether the desktop accepted it.
bool openMailLink(const QUrl& url);

} // namespace kivo
