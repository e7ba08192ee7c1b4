/*
 * Turns each message a mini-program page posts into one native call, and sends exactly one reply
 * back through the page. receive checks the page's origin and the message size, parses the JSON
 * and hands api, id and options to dispatch. dispatch routes network calls to the owned
 * MiniBridgeNetwork, navigation to the page, dialogs and the clipboard prompt to the host, and
 * everything else to answerAtOnce. Every answer goes through reply, whether it is sent at once,
 * after an await or from a host callback; reply drops it once m_closing is set or the page is
 * gone. m_dialogOpen allows one dialog at a time, and m_history is the route stack that navigation
 * pushes and pops.
 */
#include "services/mini_programs/mini_bridge.h"

#include "platform/clipboard_text.h"
#include "services/mini_programs/mini_bridge_network.h"
#include "services/mini_programs/mini_page.h"
#include "util/log.h"
#include "json/json_readers.h"
#include "json/json_text.h"

namespace kivo {

namespace {

// Builds the success errMsg; for example, "showModal" gives "showModal:ok".
QString okText(const QString& api) {
    return api + QStringLiteral(":ok");
}

} // namespace

MiniBridge::MiniBridge(MiniPage& page, MiniProgramItem app, MiniRuntimeEnvironment environment,
                       MiniBridgeHost& host, QObject* parent)
    : QObject(parent)
    , m_page(&page)
    , m_app(std::move(app))
    , m_environment(std::move(environment))
    , m_host(host) {
    // The network part gets this program's app id, so its download folder belongs to this program,
    // along with the environment's limits and clock.
    m_network = std::make_unique<MiniBridgeNetwork>(m_app.appId, m_environment.network,
                                                    m_environment.nowMs);
    connect(&page, &MiniPage::messagePosted, this, &MiniBridge::receive);
}

// m_closing is set before m_network is destroyed. Destroying the network resumes its waiting
// calls, and their runNetwork continuations then run while self is still non-null, so only this
// flag keeps them from replying.
MiniBridge::~MiniBridge() {
    // Calls in flight end here; their answers go nowhere.
    m_closing = true;
    m_network.reset();
}

// A message is ignored without any reply while closing, once the page is gone, or when the page is
// not at its own origin. An oversized message is logged by its length only and dropped before it
// is parsed.
void MiniBridge::receive(const QString& text) {
    if (m_closing || !m_page || !m_page->isAtOwnOrigin()) return;
    if (text.size() > kMaxMessageChars) {
        logLine(QStringLiteral("[mini] call dropped: %1 characters").arg(text.size()));
        return;
    }
    // Text that is not a JSON object is dropped silently, since no id can be read from it to reply
    // to.
    const auto body = parseJsonObject(text);
    if (!body) return;
    const QString api = stringFlex(body->value(u"api")).value_or(QString());
    // The id comes from "id", or from "reqId" if "id" gives nothing. A call with neither still
    // runs, and its reply carries an empty id.
    auto id = stringFlex(body->value(u"id"));
    if (!id) id = stringFlex(body->value(u"reqId"));
    // Options come from "option" first, then "options". A key that holds a non-object is passed
    // over, and with neither key the call gets an empty object.
    QJsonObject options;
    if (body->value(u"option").isObject())
        options = body->value(u"option").toObject();
    else if (body->value(u"options").isObject())
        options = body->value(u"options").toObject();
    dispatch(api, id.value_or(QString()), options);
}

// The checks run in order: network calls, navigation, dialogs, clipboard, close, then the
// immediate answers. An api that none of them knows, an empty one included, is answered with
// ":fail not supported". The coroutines started here are not awaited; each runs until its first
// suspension and then continues on its own.
void MiniBridge::dispatch(const QString& api, const QString& id, const QJsonObject& options) {
    if (api == u"request" || api == u"uploadFile" || api == u"downloadFile") {
        runNetwork(api, id, options);
        return;
    }
    if (api == u"navigateTo" || api == u"redirectTo" || api == u"reLaunch" || api == u"switchTab" ||
        api == u"navigateBack") {
        navigate(api, id, options);
        return;
    }
    if (api == u"showModal") return showModal(id, options);
    if (api == u"showActionSheet") return showActionSheet(id, options);
    if (api == u"getClipboardData") return readClipboard(id);
    if (api == u"closeMiniProgram" || api == u"exitMiniProgram") return closeProgram(api, id);
    if (auto answer = answerAtOnce(api, options)) return reply(id, api, *answer);
    reply(id, api, MiniCallResult::failure(api + QStringLiteral(":fail not supported")));
}

// The arguments are taken by value because the coroutine outlives the references dispatch holds.
// After the await the bridge may be gone or closing, so both self and m_closing are checked before
// reply.
QCoro::Task<> MiniBridge::runNetwork(QString api, QString id, QJsonObject options) {
    const QPointer<MiniBridge> self(this);
    // Any api other than "request" and "uploadFile" goes to download; dispatch sends only the
    // three network names here.
    QCoro::Task<MiniCallResult> call = api == u"request"      ? m_network->request(options)
                                       : api == u"uploadFile" ? m_network->upload(api, options)
                                                              : m_network->download(api, options);
    const MiniCallResult result = co_await std::move(call);
    if (!self || m_closing) co_return;
    reply(id, api, result);
}

// navigateBack pops the last saved route, or gets none when the history is empty. navigateTo
// pushes the current route first, if the page has one. redirectTo, reLaunch and switchTab clear
// the history. Example: with history [a] on page b, navigateTo c gives [a, b]; a following
// navigateBack loads b and leaves [a].
QCoro::Task<> MiniBridge::navigate(QString api, QString id, QJsonObject options) {
    const QPointer<MiniBridge> self(this);
    std::optional<QString> target;
    if (api == u"navigateBack") {
        if (!m_history.isEmpty()) target = m_history.takeLast();
    } else {
        if (api == u"navigateTo") {
            if (const auto route = m_page ? m_page->currentRoute() : std::nullopt)
                m_history.append(*route);
        } else {
            m_history.clear();
        }
        // A missing url gives an empty target, which is still passed to resolvePage.
        target = stringFlex(options.value(u"url")).value_or(QString());
    }
    std::optional<QUrl> url;
    if (target && m_page) {
        QCoro::Task<std::optional<QUrl>> resolving = m_page->resolvePage(*target);
        url = co_await std::move(resolving);
    }
    if (!self || m_closing) co_return;
    // The call is answered ":ok" even when nothing was resolved, such as navigateBack on an empty
    // history. load runs only when a url was resolved, and only after the reply has been sent.
    reply(id, api, MiniCallResult::success({{QStringLiteral("errMsg"), okText(api)}}));
    if (url && m_page) m_page->load(*url);
}

// The host may destroy this bridge while it closes the program, so self is checked after the call,
// and the reply goes out only if the bridge survived.
void MiniBridge::closeProgram(const QString& api, const QString& id) {
    const QPointer<MiniBridge> self(this);
    m_host.closeProgram();
    if (!self || m_closing) return;
    reply(id, api, MiniCallResult::success({{QStringLiteral("errMsg"), okText(api)}}));
}

// A failure sends its error text under "errMsg"; a success sends its result object unchanged.
void MiniBridge::reply(const QString& id, const QString& api, const MiniCallResult& result) {
    if (m_closing || !m_page) return;
    QJsonObject body =
        result.ok ? result.result : QJsonObject{{QStringLiteral("errMsg"), result.error}};
    m_page->deliver(QJsonObject{{QStringLiteral("id"), id},
                                {QStringLiteral("ok"), result.ok},
                                {QStringLiteral("api"), api},
                                {QStringLiteral("result"), body}});
}

// Returns true when a dialog is already open, after first replying to this call with a failure.
// Returns false without replying, leaving the call to its caller.
bool MiniBridge::dialogBusy(const QString& api, const QString& id) {
    if (!m_dialogOpen) return false;
    reply(id, api, MiniCallResult::failure(api + QStringLiteral(":fail another dialog is open")));
    return true;
}

void MiniBridge::showModal(const QString& id, const QJsonObject& options) {
    const QString api = QStringLiteral("showModal");
    if (dialogBusy(api, id)) return;
    MiniBridgeHost::Modal modal;
    // Each text is cut to its bound. showCancel defaults to true, and both button labels fall back
    // to fixed texts when absent.
    modal.title = stringFlex(options.value(u"title")).value_or(QString()).left(kMaxTitleChars);
    modal.content = stringFlex(options.value(u"content")).value_or(QString()).left(kMaxDialogChars);
    modal.showCancel = booleanValue(options.value(u"showCancel")).value_or(true);
    modal.cancelText = stringFlex(options.value(u"cancelText"))
                           .value_or(QStringLiteral("取消"))
                           .left(kMaxButtonChars);
    modal.confirmText = stringFlex(options.value(u"confirmText"))
                            .value_or(QStringLiteral("确定"))
                            .left(kMaxButtonChars);
    // The flag is raised before the host call and lowered only in its callback, so every later
    // dialog call is refused until that callback runs.
    m_dialogOpen = true;
    const QPointer<MiniBridge> self(this);
    // The callback holds a QPointer rather than this, because the host may call it after the
    // bridge is gone. "cancel" is sent as the negation of confirmed.
    m_host.showModal(modal, [self, id, api](bool confirmed) {
        if (!self) return;
        self->m_dialogOpen = false;
        self->reply(id, api,
                    MiniCallResult::success({{QStringLiteral("cancel"), !confirmed},
                                             {QStringLiteral("confirm"), confirmed},
                                             {QStringLiteral("errMsg"), okText(api)}}));
    });
}

void MiniBridge::showActionSheet(const QString& id, const QJsonObject& options) {
    const QString api = QStringLiteral("showActionSheet");
    QStringList items;
    // At most kMaxMenuItems items are kept, each cut to kMaxDialogChars / 10, that is 200
    // characters. Items for which stringFlex gives nothing are skipped and do not count toward the
    // limit.
    for (const QJsonValue& item : options.value(u"itemList").toArray()) {
        if (items.size() == kMaxMenuItems) break;
        if (auto text = stringFlex(item)) items.append(text->left(kMaxDialogChars / 10));
    }
    // An empty list fails with a parameter error before the busy check, so it gets that error even
    // while another dialog is open.
    if (items.isEmpty()) {
        reply(id, api, MiniCallResult::failure(api + QStringLiteral(":fail parameter error")));
        return;
    }
    if (dialogBusy(api, id)) return;
    m_dialogOpen = true;
    const QPointer<MiniBridge> self(this);
    m_host.showActionSheet(items, [self, id, api](std::optional<int> index) {
        if (!self) return;
        self->m_dialogOpen = false;
        // No index means the sheet was dismissed, and that is reported as ":fail cancel".
        if (!index) {
            self->reply(id, api, MiniCallResult::failure(api + QStringLiteral(":fail cancel")));
            return;
        }
        self->reply(id, api,
                    MiniCallResult::success({{QStringLiteral("tapIndex"), *index},
                                             {QStringLiteral("errMsg"), okText(api)}}));
    });
}

void MiniBridge::readClipboard(const QString& id) {
    const QString api = QStringLiteral("getClipboardData");
    // answer reads m_clipboard at the moment it runs, so when called from the prompt's callback it
    // sees the choice just made. A missing clipboard service reads as an empty string.
    const auto answer = [this, id, api] {
        if (m_clipboard == Clipboard::denied) {
            reply(id, api, MiniCallResult::failure(api + QStringLiteral(":fail auth deny")));
            return;
        }
        const std::optional<QString> text =
            m_environment.clipboard ? m_environment.clipboard->text() : std::nullopt;
        reply(id, api,
              MiniCallResult::success({{QStringLiteral("data"), text.value_or(QString())},
                                       {QStringLiteral("errMsg"), okText(api)}}));
    };
    // Once the user has decided, later calls skip both the prompt and the busy check.
    if (m_clipboard != Clipboard::unasked) return answer();
    if (dialogBusy(api, id)) return;
    // The user is asked once per run; the answer holds until the window
    // closes or the program is entered again.
    m_dialogOpen = true;
    const QPointer<MiniBridge> self(this);
    // answer captures this, so the self check keeps it from running on a destroyed bridge.
    m_host.askClipboardRead(m_app.name, [self, answer](bool allowed) {
        if (!self) return;
        self->m_dialogOpen = false;
        self->m_clipboard = allowed ? Clipboard::allowed : Clipboard::denied;
        answer();
    });
}

} // namespace kivo
