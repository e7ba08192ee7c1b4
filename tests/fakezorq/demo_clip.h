#pragma once

#include <QByteArray>

namespace fakezorq {

// A short video the demo server draws itself, so that the demo needs no
// files: Motion-JPEG frames of a ball crossing a gradient, in an AVI file
// with its index. Every frame is a key frame.
QByteArray demoClipAvi(int frames = 40, int fps = 10, int width = 320, int height = 180);

} // namespace fakezorq
