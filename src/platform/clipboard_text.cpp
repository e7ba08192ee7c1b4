/*
 * Reads and writes the desktop clipboard's plain text through QGuiApplication's clipboard in its
 * default mode.
 */
#include "platform/clipboard_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kivo {

std::optional<QString> SystemClipboardText::text() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return std::nullopt;
    return data->text();
}

void SystemClipboardText::setText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Clearing first drops every format the clipboard held, so no older rich content stays beside
    // the new plain text.
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace kivo
