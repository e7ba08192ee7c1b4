#pragma once

#include "platform/global_key_grabber.h"

#include <QString>

#include <memory>

namespace kivo {

// Global shortcuts on X11: passive key grabs on the root window over a
// connection of its own, read through the event loop. Each combination is
// grabbed with and without Num Lock and Caps Lock so those never stop a
// match. A combination another program holds is logged and skipped.
class XcbKeyGrabber : public GlobalKeyGrabber {
    Q_OBJECT
public:
    // displayName empty means $DISPLAY. No connection is made on Wayland
    // or when the display cannot be opened.
    explicit XcbKeyGrabber(const QString& displayName = {}, QObject* parent = nullptr);
    ~XcbKeyGrabber() override;

    // True on an X11 session whose display could be opened.
    bool isTrusted() const override;
    void setGrabs(const QList<GlobalKeyGrab>& grabs) override;

    // Whether the session is Wayland, where grabs reach only our own windows.
    static bool isWaylandSession();

private:
    struct Private;
    void readEvents();
    void grabAll();
    void ungrabAll();
    std::unique_ptr<Private> d;
};

} // namespace kivo
