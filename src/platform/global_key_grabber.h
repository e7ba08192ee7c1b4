#pragma once

#include <QList>
#include <QObject>

namespace kivo {

// One key combination to be watched system-wide.
struct GlobalKeyGrab {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    friend bool operator==(const GlobalKeyGrab&, const GlobalKeyGrab&) = default;
};

// Key presses while another application is in front. Where the desktop
// allows no global grabs (Wayland), isTrusted answers false and nothing is
// ever reported.
class GlobalKeyGrabber : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isTrusted() const = 0;
    // Replaces every grab with these; an empty list releases them all.
    virtual void setGrabs(const QList<GlobalKeyGrab>& grabs) = 0;

signals:
    // A grabbed combination was pressed, on the GUI thread.
    void pressed(Qt::Key key, Qt::KeyboardModifiers modifiers);
};

} // namespace kivo
