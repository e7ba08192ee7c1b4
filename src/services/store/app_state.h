#pragma once

// The root of the store: it owns the stores by scope, the IM connection and
// the call controller, routes the connection's frames to the stores, and
// runs what signing in and out means across them. The app builds one and
// hands each view the stores it works with.

#include "services/store/app_state_options.h"

#include <QObject>

#include <memory>

namespace kivo {

class AccountStore;
class CallController;
class ContactsStore;
class ConversationStore;
class FeedStore;
class IMSocketClient;
class Navigation;
class OfficialAccountsStore;
class SessionStore;

class AppState : public QObject {
    Q_OBJECT
    // Whether the IM connection's handshake has arrived on the open socket.
    Q_PROPERTY(bool wsConnected READ wsConnected NOTIFY wsConnectedChanged)

public:
    // The program's store: starts bootstrap on the next turn of the event
    // loop and installs the expired-login handler.
    explicit AppState(QObject* parent = nullptr);
    explicit AppState(AppStateOptions options, QObject* parent = nullptr);
    ~AppState() override;

    AccountStore* account() const;
    Navigation* navigation() const;
    SessionStore* sessions() const;
    ConversationStore* conversation() const;
    ContactsStore* contacts() const;
    FeedStore* feeds() const;
    // The official accounts' hub and the scopes of its sheets; its failures
    // show in the account store's alert.
    OfficialAccountsStore* officialAccounts() const;
    // The one call controller; its state drives the call panel.
    CallController* calls() const;
    // The IM connection the store owns.
    IMSocketClient* im() const;

    bool wsConnected() const;

Q_SIGNALS:
    void wsConnectedChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kivo
