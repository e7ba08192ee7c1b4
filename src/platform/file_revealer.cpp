/*
 * Chooses the process-wide file revealer: the one given to setShared, or else a desktop revealer
 * built on first use.
 */
#include "platform/file_revealer.h"

#include "platform/linux/desktop_file_revealer.h"

#include <atomic>

namespace kivo {

namespace {

std::atomic<FileRevealer*> g_revealer{nullptr};

} // namespace

FileRevealer& FileRevealer::shared() {
    if (FileRevealer* set = g_revealer.load()) return *set;
    static DesktopFileRevealer desktop;
    return desktop;
}

void FileRevealer::setShared(FileRevealer* revealer) {
    // The pointer is not owned. Passing nullptr brings back the desktop revealer.
    g_revealer = revealer;
}

} // namespace kivo
