#include "views/official_account/mp_passthrough_web_view.h"

#include "util/meta_cast.h"

#include <QAbstractScrollArea>
#include <QChildEvent>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace kivo {

MpPassthroughWebView::MpPassthroughWebView(QWidget* parent)
    : QWebEngineView(parent) {
}

bool MpPassthroughWebView::event(QEvent* event) {
    // The engine draws through a child widget made when the page first
    // renders; the wheel reaches that child, so it is watched as it comes.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
        if (QWidget* child = metaCast<QWidget>(static_cast<QChildEvent*>(event)->child()))
            child->installEventFilter(this);
    }
    if (event->type() == QEvent::Wheel) {
        passOn(event);
        return true;
    }
    return QWebEngineView::event(event);
}

bool MpPassthroughWebView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        passOn(event);
        return true;
    }
    return QWebEngineView::eventFilter(watched, event);
}

void MpPassthroughWebView::passOn(QEvent* event) {
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
            QCoreApplication::sendEvent(area->verticalScrollBar(), event);
            return;
        }
    }
}

} // namespace kivo
