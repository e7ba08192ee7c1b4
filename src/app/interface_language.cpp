/*
 * Turns the stored language code into a locale, makes it the process default and swaps in Qt's
 * base translations for it. At most one translator is installed at a time. It is held in a
 * function-local guarded pointer, so each call first removes and deletes the one an earlier call
 * loaded, then loads anew.
 */
#include "app/interface_language.h"

#include "util/log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace kivo::InterfaceLanguage {

namespace {

// A guarded pointer reads as null once its translator is destroyed, so apply never removes a
// translator that no longer exists.
QPointer<QTranslator>& installed() {
    static QPointer<QTranslator> translator;
    return translator;
}

} // namespace

QLocale localeFor(const QString& code, const QLocale& desktop) {
    if (code == u"en") return QLocale(QLocale::English, QLocale::UnitedStates);
    if (code == u"zh-Hans")
        return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    return desktop;
}

void apply(const QString& code, const QLocale& desktop) {
    const QLocale locale = localeFor(code, desktop);
    QLocale::setDefault(locale);

    if (QTranslator* previous = installed()) {
        QCoreApplication::removeTranslator(previous);
        delete previous;
    }
    // Qt's own texts are written in English: no file is needed for it.
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) return;
    // Parented to the application object, so a translator that is never replaced is freed with it.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Looks in Qt's translations folder for a file named qtbase_ followed by one of the locale's
    // language names.
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        logLine(QStringLiteral("[app] no Qt translations for ") + locale.name());
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed() = translator;
}

} // namespace kivo::InterfaceLanguage
