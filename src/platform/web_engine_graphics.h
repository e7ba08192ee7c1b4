#pragma once

// The OpenGL context that the web engine shares with the windows that show
// its pages. Made at start-up, as the engine would make it by itself, it
// loads the whole OpenGL stack (a software renderer where no GPU is) into a
// program that shows no web page until a call, a mini program or an article
// opens one. So the context is put in place empty before the application
// object exists, which keeps the engine and the application from making
// one, and it is made for real just before the first engine object.
namespace kivo::WebEngineGraphics {

// Before the application object: an empty shared context in place.
void deferSharedContext();

// On the GUI thread, before the first web engine object: makes the shared
// context (once) and lets the windows share it. Without a usable OpenGL the
// engine draws in software.
void prepare();

// Whether the shared context has been made.
bool isPrepared();

} // namespace kivo::WebEngineGraphics
