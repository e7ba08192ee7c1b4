#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Whether the web engine can start in this process. The engine does not fail softly: run as root
// with its sandbox on, it ends the whole program the moment its first page is made. So the question
// is asked before any of its objects exists, and a page that cannot be had fails as a page that did
// not load.
namespace kivo::WebEngineStart {

// What the check reads from the process.
struct Conditions {
    bool root = false;
    QByteArray disableSandboxVariable; // QTWEBENGINE_DISABLE_SANDBOX
    QByteArray chromiumFlags;          // QTWEBENGINE_CHROMIUM_FLAGS
    QStringList arguments;             // the program's command line
};

Conditions currentConditions();

// Why the engine cannot start under these conditions; nothing when it can.
std::optional<QString> problemFor(const Conditions& conditions);
// The same for this process.
std::optional<QString> problem();

} // namespace kivo::WebEngineStart
