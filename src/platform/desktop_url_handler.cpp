/*
 * Keeps one replaceable URL handler for the whole process and falls back to QDesktopServices
 * whenever that handler is empty.
 */
#include "platform/desktop_url_handler.h"

#include <QDesktopServices>

namespace kivo {

namespace {

DesktopUrlHandler& handler() {
    static DesktopUrlHandler set;
    return set;
}

} // namespace

bool handOverToDesktop(const QUrl& url) {
    // An empty std::function tests false, so a cleared handler falls through to the desktop.
    if (const DesktopUrlHandler& set = handler()) return set(url);
    return QDesktopServices::openUrl(url);
}

void setDesktopUrlHandler(DesktopUrlHandler replacement) {
    handler() = std::move(replacement);
}

} // namespace kivo
