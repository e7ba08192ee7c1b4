#pragma once

#include "services/store/account_store.h"
#include "services/store/app_state.h"

#include <QObject>
#include <QStringList>

namespace kivo::test {

// Every toast a store shows, in order. Toasts are applied on the next turn
// of the event loop and clear themselves shortly after, so tests look here
// instead of at the current toast.
struct ToastRecorder {
    QStringList shown;
    QMetaObject::Connection connection;

    explicit ToastRecorder(AppState& store) {
        connection =
            QObject::connect(store.account(), &AccountStore::toastMessageChanged, [this, &store] {
                if (!store.account()->toastMessage().isEmpty())
                    shown << store.account()->toastMessage();
            });
    }
    ~ToastRecorder() { QObject::disconnect(connection); }
    ToastRecorder(const ToastRecorder&) = delete;
    ToastRecorder& operator=(const ToastRecorder&) = delete;

    bool contains(const QString& text) const { return shown.contains(text); }
};

} // namespace kivo::test
