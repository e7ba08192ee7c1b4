#pragma once

#include <QUrl>

#include <functional>

namespace kivo {

// Hands a URL to the desktop (the default browser, mail client, file manager
// or application). Everything that opens something outside the program goes
// through here, so a test can take the desktop's place and nothing is
// launched while tests run.
using DesktopUrlHandler = std::function<bool(const QUrl& url)>;

// Opens the URL with the handler set last, else QDesktopServices::openUrl.
// Answers whether the desktop accepted it. Main thread only.
bool handOverToDesktop(const QUrl& url);

// Replaces how URLs reach the desktop; an empty handler restores
// QDesktopServices. Main thread only.
void setDesktopUrlHandler(DesktopUrlHandler handler);

} // namespace kivo
