/*
 * Builds the main window, decides once at construction whether it is see-through, and keeps its
 * frame in the user defaults. The frame is read back in the constructor and written when the
 * window closes, or hides while not minimized. It is stored as four space-separated integers: x y
 * width height. frameText gives the same rectangle in a braced form for display.
 */
#include "app/main_window.h"

#include "settings/user_defaults.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

namespace kivo {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Kivo"));
    // Closing does not delete the window object, so it can be shown again later.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(kWidth, kHeight);
    setMinimumSize(kMinWidth, kMinHeight);
    // See-through must be decided before the native window exists.
    m_seeThrough = compositorAvailable();
    if (m_seeThrough) setAttribute(Qt::WA_TranslucentBackground);
    restoreFrame();
}

bool MainWindow::compositorAvailable() {
    const QString platform = QGuiApplication::platformName();
    // Any Wayland platform counts as composited. On xcb the native interface is asked, and every
    // other platform is treated as opaque.
    if (platform.startsWith(QLatin1String("wayland"))) return true;
    if (platform != QLatin1String("xcb")) return false;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!native || !screen) return false;
    // The resource is non-null only when compositing is reported for the primary screen.
    return native->nativeResourceForScreen(QByteArrayLiteral("compositingenabled"), screen) !=
           nullptr;
}

QString MainWindow::frameText() const {
    const QRect frame = geometry();
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

void MainWindow::restoreFrame() {
    const QStringList parts = UserDefaults::stringValue(kFrameKey).split(QLatin1Char(' '));
    if (parts.size() == 4) {
        bool ok[4] = {};
        const QRect frame(parts[0].toInt(&ok[0]), parts[1].toInt(&ok[1]), parts[2].toInt(&ok[2]),
                          parts[3].toInt(&ok[3]));
        // A saved frame is used only if all four numbers parse, its centre lies on a present
        // screen, and it meets the minimum size. For example, "40 30 900 700" fails the 980
        // minimum width, so the window is centred instead.
        const QScreen* screen = QGuiApplication::screenAt(frame.center());
        if (ok[0] && ok[1] && ok[2] && ok[3] && screen && frame.width() >= kMinWidth &&
            frame.height() >= kMinHeight) {
            setGeometry(frame);
            return;
        }
    }
    // Fallback: the current size, 1100×720 unless restored, is centred on the primary screen's
    // available area.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void MainWindow::saveFrame() {
    const QRect frame = geometry();
    UserDefaults::setValue(kFrameKey, QStringLiteral("%1 %2 %3 %4")
                                          .arg(frame.x())
                                          .arg(frame.y())
                                          .arg(frame.width())
                                          .arg(frame.height()));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    saveFrame();
    QMainWindow::closeEvent(event);
}

void MainWindow::hideEvent(QHideEvent* event) {
    // A hide while minimized stores nothing, so only hides of a normal window, such as the toggle
    // shortcut's, overwrite the saved frame.
    if (!isMinimized()) saveFrame();
    QMainWindow::hideEvent(event);
}

} // namespace kivo
