#include "fakezorq/demo_calls.h"

#include "fakezorq/demo_world.h"
#include "fakezorq/fake_zorq.h"

#include <QJsonArray>

namespace fakezorq {

namespace {

bool hasAccountSession(const RecordedRequest& request) {
    const QByteArray prefix = QByteArray(DemoWorld::kCookieName) + '=';
    for (const QByteArray& part : request.header("Cookie").split(';')) {
        const QByteArray cookie = part.trimmed();
        if (!cookie.startsWith(prefix)) continue;
        const QByteArray token = cookie.mid(prefix.size());
        for (const DemoWorld::Account& account : {DemoWorld::demo(), DemoWorld::lilei()})
            if (token == account.token.toUtf8()) return true;
    }
    return false;
}

} // namespace

DemoCalls::DemoCalls(FakeZorq& http, FakeZorqIM& im)
    : m_relay(&im) {
    for (const DemoWorld::Account& account : {DemoWorld::demo(), DemoWorld::lilei()}) {
        const auto person = DemoWorld::person(account.uid);
        std::optional<QString> avatar;
        if (person && !person->avatar.isEmpty()) avatar = person->avatar;
        m_relay.addUser(account.token, account.uid, account.nick, avatar);
    }
    http.setHandler(QStringLiteral("/myzorq/im/turnserver"), [](const RecordedRequest& request) {
        if (!hasAccountSession(request))
            return Reply::envelope(false, 1001, QStringLiteral("未登录"));
        return Reply::success(QJsonArray());
    });
}

} // namespace fakezorq
