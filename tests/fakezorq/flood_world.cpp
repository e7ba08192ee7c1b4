/*
 * Builds on DemoWorld for flood tests: installs its routes, then serves a chat list of three demo
 * rows plus Options::extraChats generated rows, counts TURN server requests, and answers IM
 * history requests itself. History requests (604 and 620) arrive through FakeZorqIM::frameReceived
 * and are answered on the same connection with code+1: the open chat 101 gets pages built from
 * Options, every other chat an empty last page. Push helpers take message ids from m_nextMid,
 * which starts above any history id, and derive each message's time from its id. All texts come
 * from filler, which gives the same text for the same length and seed.
 */
#include "fakezorq/flood_world.h"

#include "fakezorq/demo_world.h"
#include "fakezorq/fake_zorq.h"
#include "fakezorq/fake_zorq_ws.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace fakezorq {

namespace {

// Ids of the newest history page start here; extra rows' lastmsgid values lie just below it.
constexpr qint64 kFirstPageMid = 2000000;
constexpr qint64 kLilei = 10002;
// Fixed base for every timestamp, so generated times are the same on each run.
const QDateTime kEpoch(QDate(2024, 6, 1), QTime(8, 0));

QString floodApi(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path);
}

QString timeText(qint64 second) {
    return kEpoch.addSecs(second).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool signedInAsDemo(const RecordedRequest& request) {
    // The cookie must match name=token exactly; other cookies in the header are ignored.
    const QByteArray wanted =
        QByteArray(DemoWorld::kCookieName) + '=' + DemoWorld::demo().token.toUtf8();
    for (const QByteArray& part : request.header("Cookie").split(';'))
        if (part.trimmed() == wanted) return true;
    return false;
}

QJsonObject demoRow(qint64 chatlinkid, int mode, qint64 bizid, const QString& name) {
    return {{"chatlinkid", chatlinkid},
            {"chatmode", mode},
            {"bizid", bizid},
            {"name", name},
            {"notreadcount", 0},
            {"topflag", 2},
            {"msgfreeflag", 2},
            {"sendtime", timeText(0)},
            {"ct", 1},
            {"msgresume", QStringLiteral("你好")}};
}

} // namespace

FloodWorld::FloodWorld(FakeZorq& http, FakeZorqIM& im, Options options, QObject* parent)
    : QObject(parent)
    , m_http(http)
    , m_im(im)
    , m_options(options)
    , m_demo(std::make_unique<DemoWorld>(http, im)) {
}

FloodWorld::~FloodWorld() = default;

// Deterministic text. Without spaces it cycles the 62-character run from seed mod 62: length 3,
// seed 2 gives "234". With spaces it takes words from index seed mod 6, each followed by a space,
// and truncates to length, so it may end in a space or a cut word.
QString FloodWorld::filler(int length, qint64 seed, bool spaces) {
    static const QString kWords[] = {QStringLiteral("flood"),  QStringLiteral("消息"),
                                     QStringLiteral("river"),  QStringLiteral("长文本"),
                                     QStringLiteral("window"), QStringLiteral("stall")};
    QString text;
    text.reserve(length + 8);
    if (!spaces) {
        static const char kRun[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        // sizeof minus one leaves out the string's terminating zero.
        for (qint64 i = 0; text.size() < length; ++i)
            text += QLatin1Char(kRun[(seed + i) % (sizeof(kRun) - 1)]);
        return text;
    }
    for (qint64 i = seed; text.size() < length; ++i) {
        text += kWords[i % std::size(kWords)];
        text += u' ';
    }
    text.truncate(length);
    return text;
}

// Index 2 gives chat 1000002 with peer 500002, notreadcount 2, lastmsgid 1999997 and a sendtime
// two seconds before the base, so later rows look older.
QJsonObject FloodWorld::extraRow(int index) const {
    QString name = QStringLiteral("会话 %1").arg(index);
    // A set nameLength replaces the numbered name with an unbroken run of that length.
    if (m_options.nameLength > 0) name = filler(m_options.nameLength, index, false);
    const qint64 peer = extraPeer(index);
    return {{"chatlinkid", extraChat(index)},
            {"chatmode", 1},
            {"bizid", peer},
            {"name", name},
            {"avatar", QStringLiteral("/avatar/%1.png").arg(peer)},
            {"notreadcount", index % 3},
            {"topflag", 2},
            {"msgfreeflag", 2},
            {"lastmsgid", kFirstPageMid - 1 - index},
            {"sendtime", timeText(-index)},
            {"ct", 1},
            {"msgresume", filler(48, index, true)},
            {"fromnick", QStringLiteral("用户 %1").arg(peer)},
            {"fromuid", peer}};
}

QJsonObject FloodWorld::message(qint64 chatlinkid, qint64 mid, qint64 uid, const QString& text,
                                qint64 second) const {
    const bool mine = uid == DemoWorld::demo().uid;
    // The sender's nick is demo's for demo, lilei's for kLilei, otherwise "用户" with the uid.
    const QString nick =
        mine ? DemoWorld::demo().nick
             : (uid == kLilei ? DemoWorld::lilei().nick : QStringLiteral("用户 %1").arg(uid));
    return {{"chatlinkid", chatlinkid},
            {"mid", mid},
            {"uid", uid},
            {"f", uid},
            {"nick", nick},
            {"ct", 1},
            {"c", text},
            {"t", timeText(second)}};
}

void FloodWorld::install() {
    // The demo world's routes are installed first, and this world's handlers are set after them.
    m_demo->install();
    // History of the open chat comes from here; the demo world keeps
    // delivering what the client sends.
    m_demo->setAnswerHistory(false);
    // Paths with no handler get an empty success reply.
    m_http.setDefaultReply(Reply::success());

    QJsonArray rows{demoRow(101, 1, kLilei, DemoWorld::lilei().nick),
                    demoRow(102, 2, 20001, QStringLiteral("Kivo 体验群")),
                    demoRow(103, 2, 20002, QStringLiteral("周末徒步"))};
    for (int i = 0; i < m_options.extraChats; ++i)
        rows.append(extraRow(i));
    // Built once: the answer is the same on every call.
    const Reply list = Reply::success(rows);
    m_http.setHandler(floodApi("/chat/list"), [list](const RecordedRequest& request) {
        // Without the demo session cookie the list is refused with code 1001.
        if (!signedInAsDemo(request)) return Reply::envelope(false, 1001, QStringLiteral("未登录"));
        return list;
    });
    m_http.setHandler(floodApi("/im/turnserver"), [this](const RecordedRequest&) {
        ++m_turnRequests;
        return Reply::success(
            QJsonObject{{"iceServers", QJsonArray{QJsonObject{{"urls", "stun:127.0.0.1:3478"}}}}});
    });
    // History is answered from IM frames, not from an HTTP route.
    connect(&m_im, &FakeZorqIM::frameReceived, this, &FloodWorld::onFrame);
}

void FloodWorld::onFrame(int connectionId, const WsFrame& frame) {
    const int code = frame.code();
    if (code != 604 && code != 620) return;
    const QJsonObject body = QJsonDocument::fromJson(frame.bytes.mid(5)).object();
    // The id is read as a string; a numeric JSON value there reads as 0 and gets the empty answer.
    const qint64 chat = body.value(QLatin1StringView("chatlinkid")).toString().toLongLong();
    // Counts history requests for every chat, the open one included.
    ++m_historyRequests;
    if (chat == kOpenChat) {
        answerOpenChat(connectionId, code + 1, body);
        return;
    }
    // Every other chat has no history at all.
    m_im.pushTo(connectionId, code + 1,
                QJsonObject{{"chatlinkid", chat}, {"lastPage", true}, {"data", QJsonArray()}});
}

void FloodWorld::answerOpenChat(int connectionId, int code, const QJsonObject& request) {
    QJsonArray data; // newest first
    // A non-empty startmid asks for older messages: the reply then has no data and lastPage true.
    const bool older = !request.value(QLatin1StringView("startmid")).toString().isEmpty();
    if (!older) {
        const int size = m_options.pageSize;
        // Ids two apart, so that a later page can fall between them.
        const qint64 offset = m_interleave ? 1 : 0;
        m_interleave = false;
        for (int i = size - 1; i >= 0; --i) {
            // Newest first: pageSize 3 gives mids 2000004, 2000002, 2000000, or 2000005, 2000003,
            // 2000001 when interleaving.
            const qint64 mid = kFirstPageMid + 2 * i + offset;
            // Every fourth message counting from the oldest is demo's own, the rest lilei's.
            const qint64 uid = i % 4 == 0 ? DemoWorld::demo().uid : kLilei;
            QString text = filler(m_options.pageTextLength, mid, true);
            // The long text replaces the newest message, which is the first one appended.
            if (i == size - 1 && m_options.longTextInPage)
                text = filler(*m_options.longTextInPage, mid, false);
            data.append(message(kOpenChat, mid, uid, text, 2 * i + offset));
        }
    }
    m_im.pushTo(connectionId, code,
                QJsonObject{{"chatlinkid", kOpenChat}, {"lastPage", older}, {"data", data}});
}

void FloodWorld::pushTexts(qint64 chatlinkid, qint64 fromUid, int count, int textLength) {
    for (int i = 0; i < count; ++i) {
        // Each push takes a fresh id above every history id.
        const qint64 mid = ++m_nextMid;
        m_im.push(603, message(chatlinkid, mid, fromUid, filler(textLength, mid, true),
                               100000 + mid - 10000000));
    }
}

void FloodWorld::pushAcrossChats(int count, int chats, int textLength) {
    // Clamped to both the requested chats and the generated ones, and at least 1; with no extra
    // chats every push goes to chat 1000000, which is absent from the list. Count 5 over 2 chats
    // gives indices 0, 1, 0, 1, 0.
    const int spread = std::max(1, std::min(chats, m_options.extraChats));
    for (int i = 0; i < count; ++i) {
        const int index = i % spread;
        const qint64 mid = ++m_nextMid;
        m_im.push(603, message(extraChat(index), mid, extraPeer(index),
                               filler(textLength, mid, true), 100000 + mid - 10000000));
    }
}

void FloodWorld::pushLongText(int length) {
    const qint64 mid = ++m_nextMid;
    m_im.push(603,
              message(kOpenChat, mid, kLilei, filler(length, mid, false), 100000 + mid - 10000000));
}

void FloodWorld::pushCallStorm(int pairs) {
    for (int i = 0; i < pairs; ++i) {
        // Call ids count up from 90001; the invitation and its hangup share the same id string.
        const QString id = QString::number(++m_nextCallId);
        m_im.push(801, QJsonObject{{"fromuid", kLilei},
                                   {"fromnick", DemoWorld::lilei().nick},
                                   {"type", 1},
                                   {"id", id}});
        m_im.push(815, QJsonObject{{"id", id}, {"hanguptype", 1}});
    }
}

void FloodWorld::reconnectWithInterleavedPage() {
    // Set before the drop, so the newest page asked for after the client reconnects uses odd ids.
    m_interleave = true;
    m_im.dropConnections();
}

} // namespace fakezorq
