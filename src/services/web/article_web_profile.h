#pragma once

// The one web profile every article view shares, made the first time an
// article needs a web view (never at start-up): off the record, with page
// scripts, file access, plugins and storage off, every download refused,
// and a private scheme that serves documents too large for an inline load.

#include <QByteArray>
#include <QString>
#include <QUrl>

class QWebEngineProfile;

namespace kivo::ArticleWebProfile {

// The private scheme of large documents; registered before the engine's
// first object (registerScheme), served by the shared profile.
inline constexpr const char* kDocumentScheme = "kivo-article";

// Registers the document scheme with the web engine (once), before the
// engine's first object: when its module is loaded, or before a test's
// application object.
void registerScheme();

// The shared profile; made on first use. Main thread only.
QWebEngineProfile* profile();
// Whether the profile has been made yet.
bool exists();

// Keeps a document for the scheme to serve and answers its address; the
// document stays until dropped.
QUrl putDocument(const QByteArray& html);
void dropDocument(const QUrl& address);
// How many documents the scheme holds, for tests.
int documentCount();

} // namespace kivo::ArticleWebProfile
