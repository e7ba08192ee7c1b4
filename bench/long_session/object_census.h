#pragma once

// Every QObject alive in the process, followed from the moment start() is
// called through Qt's object hooks (the ones debugging tools use), so that a
// long run can tell objects that pile up from memory that merely grows.

#include <QByteArray>
#include <QMap>

namespace kivo::longsession {

namespace census {

// Starts following objects made from now on; call it once, before the
// application object.
void start();
// How many followed objects are alive.
qsizetype liveObjects();
// The live objects of the GUI thread by class name.
QMap<QByteArray, int> byClass();

} // namespace census

} // namespace kivo::longsession
