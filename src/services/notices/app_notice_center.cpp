/*
 * Holds the one process-wide notice centre and emits posted either immediately or queued through
 * the event loop of the thread the centre lives on.
 */
#include "services/notices/app_notice_center.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kivo {

AppNoticeCenter& AppNoticeCenter::shared() {
    // The lambda runs once; the centre is moved to the application's thread when an application
    // exists and is never deleted.
    static AppNoticeCenter* center = [] {
        auto* created = new AppNoticeCenter;
        if (auto* app = QCoreApplication::instance()) created->moveToThread(app->thread());
        return created;
    }();
    return *center;
}

AppNoticeCenter::AppNoticeCenter(QObject* parent)
    : QObject(parent) {
}

void AppNoticeCenter::post(const QString& name, const QVariantMap& userInfo) {
    emit posted(name, userInfo);
}

void AppNoticeCenter::postLater(const QString& name, const QVariantMap& userInfo) {
    // The name and user info are captured by value, so the queued emission still has them after
    // the caller returns.
    QMetaObject::invokeMethod(
        this, [this, name, userInfo] { emit posted(name, userInfo); }, Qt::QueuedConnection);
}

} // namespace kivo
