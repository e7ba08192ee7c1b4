#pragma once

// The chat list's copy on disk: the rows of one account, in a file of the
// cache folder of their own ("<data dir>/KivoIM/Cache/sessions.json", mode
// 0600), so that the preferences file stays small however long the list.
// The file holds the list under its key ("kivo.sessionCache.v1") and the id
// of the user it was written for under "<key>.owner"; it is restored only for
// that user.
//
// Reading and writing happen on a thread of their own, one job at a time and
// in the order they were asked for; a write goes to a temporary file renamed
// over the old one, so a crash leaves a whole list or none. A list still kept
// in the preferences by an earlier version moves to the file on first load.

#include "services/store/lists/session_list_model.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo::SessionCache {

// A file larger than this is not read (it was not written by us).
inline constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;

QString filePath();
// Points the cache at another file (tests); empty: back to the default.
void useFile(const QString& path);

// Writes the rows in the background, for `owner` (none: for no one, so never
// restored).
void write(QList<ChatSession> sessions, std::optional<qint64> owner);
// The same for the list's own rows, shared with it: nothing is copied on the
// calling thread.
void write(SessionListModel::Rows rows, std::optional<qint64> owner);
// Removes the file in the background, after the writes asked for before.
void remove();
// The rows kept for `owner`, in their saved order, read on the cache's
// thread; empty when there are none, they belong to someone else or the file
// cannot be read.
QCoro::Task<SessionListModel::Contents> load(qint64 owner);
// Returns once every job asked for so far is done.
void waitForDone();

// The saved rows of the file, and its owner; none when there is no readable
// file (tests).
struct Saved {
    QList<ChatSession> sessions;
    std::optional<qint64> owner;
};
std::optional<Saved> readNow();

} // namespace kivo::SessionCache
