#pragma once

// The language of Qt's own texts: the standard dialogs, the context menus
// and the menus of text fields. It follows the choice the general settings
// pane stores; the interface's own texts are Chinese whatever the choice.

#include <QLocale>
#include <QString>

namespace kivo::InterfaceLanguage {

// The locale a stored code stands for: "en" English, "zh-Hans" Simplified
// Chinese, and the desktop's own locale for "system" or a code this
// program does not know.
QLocale localeFor(const QString& code, const QLocale& desktop);

// Makes the locale of the stored choice `code` the default and loads Qt's
// own translations for it, where the system has them. Once at start-up,
// before the first window; a later call replaces what an earlier one loaded.
void apply(const QString& code, const QLocale& desktop = QLocale::system());

} // namespace kivo::InterfaceLanguage
