#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fakezorq {

class FakeZorq;

// Pictures for the demo world's messages, moments and channels, drawn here
// so that the demo needs no files: a soft gradient whose colours follow the
// path, so that each picture looks its own.
QByteArray demoPicture(const QString& path, int width = 480, int height = 360);

// Answers each path with its picture, drawn on the first request.
void installDemoPictures(FakeZorq& http, const QStringList& paths);

} // namespace fakezorq
