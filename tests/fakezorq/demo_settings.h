#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace fakezorq {

class FakeZorq;
struct RecordedRequest;

// The server-side settings of the demo accounts: profile, avatar, password,
// switches, privacy flags and signed-in devices, one record per account.
// "/user/curr" is built from it, so a change the client sends shows in the
// next fetch; a changed password is the one the next login needs.
class DemoSettings {
public:
    struct AccountSeed {
        qint64 uid = 0;
        QString loginname;
        QString password;
        QString nick;
        QString token; // the session cookie of this client
    };
    struct Device {
        QString sessionId;
        QString deviceInfo;
        QString ip;
        QString time;
    };
    struct State {
        QString loginname;
        QString nick;
        QString sign;
        QString patSuffix;
        QString avatar;
        QString passwordDigest; // the salted MD5 in hex, as the login's plain form
        int remindflag = 1;
        int fdvalidtype = 1;
        int searchflag = 1;
        int entertosendflag = 1;
        int autodownloadotherflag = 1;
        int keeporiginmediaflag = 2;
        QHash<QString, QString> ext; // privacy flags and the moments range
        QList<Device> devices;       // besides the client's own session
        int avatarUploads = 0;
    };
    using AccountOf = std::function<std::optional<qint64>(const RecordedRequest&)>;

    void addAccount(const AccountSeed& seed);
    // Routes "/user/curr", the profile, avatar, password, switch and device
    // paths. accountOf tells who sent a request.
    void install(FakeZorq& http, AccountOf accountOf);

    // Whether a login's password form (plain or protected) is the account's
    // current password.
    bool passwordMatches(qint64 uid, const QString& form) const;

    // The server's own state, for tests.
    State& state(qint64 uid) { return m_states[uid]; }
    const State* find(qint64 uid) const;

    // The salted MD5 in hex of a password, the login's plain form.
    static QString digestOf(const QString& password);
    // The digest a password form carries: a plain form as it is, a
    // protected form decrypted; empty when it is neither.
    static QString digestOfForm(const QString& form);

private:
    QJsonObject currentUser(qint64 uid) const;

    QHash<qint64, State> m_states;
    QHash<qint64, QString> m_tokens;
};

} // namespace fakezorq
