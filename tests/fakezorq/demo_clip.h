#pragma once

#include <QByteArray>

namespace fakezorq {

// A short demo video drawn here so that the demo needs no files: an AVI of
// JPEG frames (a dot going round a coloured field, over a bar that fills as it plays),
// `seconds` long at ten frames a second.
QByteArray demoClip(int seconds = 4, int width = 320, int height = 240);

} // namespace fakezorq
