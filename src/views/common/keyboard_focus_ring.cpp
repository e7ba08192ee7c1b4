#include "views/common/keyboard_focus_ring.h"

#include "util/meta_cast.h"
#include "views/common/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace kivo::KeyboardFocusRing {

namespace {

constexpr const char* kRingWatcherName = "kivo-keyboard-focus-ring";
constexpr qreal kRingWidth = 2.0;
constexpr qreal kRingRadius = 4.0;
// The light line inside the accent one keeps the outline visible on a
// button filled with the accent itself.
constexpr qreal kInnerLineWidth = 1.0;

// A button the style does not draw: a class that paints itself (the style
// frames only its own push, tool, check and radio buttons), or one whose
// look comes from a style sheet of its own or of a widget around it (the
// application's sheet styles no buttons).
bool drawnFlat(const QAbstractButton* button) {
    const bool styleDrawn =
        qobject_cast<const QPushButton*>(button) || qobject_cast<const QToolButton*>(button) ||
        qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button);
    if (!styleDrawn) return true;
    for (const QWidget* w = button; w; w = w->parentWidget())
        if (!w->styleSheet().isEmpty()) return true;
    return false;
}

class RingWatcher : public QObject {
public:
    explicit RingWatcher(QObject* parent)
        : QObject(parent) {
        setObjectName(QString::fromLatin1(kRingWatcherName));
    }

    const QWidget* target() const { return m_target; }

protected:
    // Every object's events pass here, the web engine's own among them,
    // whose classes carry no run-time type records: `watched` is compared
    // by address, or cast once the meta-object system has said it is a
    // widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (m_byKeyboard) {
                m_byKeyboard = false;
                setTarget(nullptr);
            }
            return false;
        case QEvent::FocusIn:
            // The focus event also passes the window, the widget's style and
            // the items inside a web view.
            if (QWidget* widget = metaCast<QWidget>(watched))
                onFocusIn(widget, static_cast<QFocusEvent*>(event));
            return false;
        case QEvent::FocusOut:
            if (watched == m_target) setTarget(nullptr);
            return false;
        case QEvent::KeyPress:
            // Tab on a window's only stop moves no focus, and so sends no
            // focus event; the user still asked where the focus is.
            if (watched == QApplication::focusWidget() && isTabKey(*static_cast<QKeyEvent*>(event)))
                onTab(QApplication::focusWidget());
            return false;
        case QEvent::Paint:
            return watched == m_target && !m_painting && paintOver(event);
        default:
            return false;
        }
    }

private:
    void onFocusIn(QWidget* watched, QFocusEvent* event) {
        const Qt::FocusReason reason = event->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason)
            m_byKeyboard = true;
        else if (reason == Qt::MouseFocusReason)
            m_byKeyboard = false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // Focus that comes back to a button (a sheet it opened has closed)
        // keeps the outline while the keyboard is in use.
        setTarget(button && m_byKeyboard && drawnFlat(button) ? button : nullptr);
    }

    static bool isTabKey(const QKeyEvent& press) {
        const bool tab = press.key() == Qt::Key_Tab || press.key() == Qt::Key_Backtab;
        return tab && !(press.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    }

    void onTab(QWidget* focused) {
        m_byKeyboard = true;
        auto* button = qobject_cast<QAbstractButton*>(focused);
        setTarget(button && drawnFlat(button) ? button : nullptr);
    }

    void setTarget(QWidget* target) {
        if (m_target == target) return;
        if (m_target) m_target->update();
        m_target = target;
        if (m_target) m_target->update();
    }

    // The button paints itself first, then the outline goes on top.
    bool paintOver(QEvent* event) {
        QWidget* target = m_target;
        m_painting = true;
        QCoreApplication::sendEvent(target, event);
        m_painting = false;
        QPainter painter(target);
        KeyboardFocusRing::paint(painter, QRectF(target->rect()));
        return true;
    }

    QPointer<QWidget> m_target;
    bool m_byKeyboard = false;
    bool m_painting = false;
};

RingWatcher* watcherOf(const QApplication* app) {
    if (!app) return nullptr;
    return app->findChild<RingWatcher*>(QString::fromLatin1(kRingWatcherName),
                                        Qt::FindDirectChildrenOnly);
}

} // namespace

void install(QApplication& app) {
    if (watcherOf(&app)) return;
    app.installEventFilter(new RingWatcher(&app));
}

bool isShownOn(const QWidget* button) {
    const RingWatcher* watcher = watcherOf(qApp);
    return button && watcher && watcher->target() == button;
}

void paint(QPainter& painter, const QRectF& bounds) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const qreal inset = kRingWidth / 2;
    painter.setPen(QPen(Theme::primary(), kRingWidth));
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), kRingRadius,
                            kRingRadius);
    const qreal inner = kRingWidth + kInnerLineWidth / 2;
    painter.setPen(QPen(Qt::white, kInnerLineWidth));
    painter.drawRoundedRect(bounds.adjusted(inner, inner, -inner, -inner), kRingRadius - inset,
                            kRingRadius - inset);
    painter.restore();
}

} // namespace kivo::KeyboardFocusRing
