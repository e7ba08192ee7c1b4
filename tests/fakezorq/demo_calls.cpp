#include "fakezorq/demo_calls.h"

#include "fakezorq/demo_world.h"
#include "fakezorq/fake_zorq.h"

#include <QJsonArray>

namespace fakezorq {

// Sets up calls for the two demo accounts: the constructor registers each account's token, uid,
// nick and avatar (when the world's person record has a non-empty one) with the relay, then routes
// the turn-server request.
DemoCalls::DemoCalls(FakeZorq& http, FakeZorqIM& im, const DemoWorld& world)
    : m_relay(&im) {
    for (const DemoWorld::Account& account : {DemoWorld::demo(), DemoWorld::lilei()}) {
        const auto person = DemoWorld::person(account.uid);
        std::optional<QString> avatar;
        if (person && !person->avatar.isEmpty()) avatar = person->avatar;
        m_relay.addUser(account.token, account.uid, account.nick, avatar);
    }
    http.setHandler(QStringLiteral("/myzorq/im/turnserver"),
                    [&world](const RecordedRequest& request) {
                        if (!world.accountOf(request))
                            return Reply::envelope(false, 1001, QStringLiteral("未登录"));
                        return Reply::success(QJsonArray());
                    });
}

} // namespace fakezorq
