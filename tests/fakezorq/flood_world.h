#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace fakezorq {

class DemoWorld;
class FakeZorq;
class FakeZorqIM;
struct WsFrame;

// The demo world made hostile on demand, for flood benchmarks and tests: the
// account "demo" with as many extra one-to-one chats as asked (names as long
// as asked), history pages of any size for its chat with "lilei", and pushes
// of many notices at once. The demo world answers everything else.
class FloodWorld : public QObject {
    Q_OBJECT
public:
    struct Options {
        int extraChats = 0; // one-to-one chats besides the demo world's own
        int nameLength = 0; // their names' length; 0 gives short names
        int pageSize = 20;  // messages in a history page of the open chat
        int pageTextLength = 24;
        // The length of one text without spaces put in the newest page.
        std::optional<int> longTextInPage;
    };

    FloodWorld(FakeZorq& http, FakeZorqIM& im, Options options, QObject* parent = nullptr);
    ~FloodWorld() override;

    // Installs the demo world's routes, then this world's.
    void install();

    // The chat of "demo" with "lilei": the one the benchmarks open.
    static constexpr qint64 kOpenChat = 101;
    static qint64 extraChat(int index) { return kFirstExtraChat + index; }
    static qint64 extraPeer(int index) { return kFirstExtraPeer + index; }

    // Texts into one chat of "demo" from a sender (the peer, or "demo"
    // itself on another device), all pushed at once.
    void pushTexts(qint64 chatlinkid, qint64 fromUid, int count, int textLength);
    // Texts from the extra chats' peers, the chats taken in turn.
    void pushAcrossChats(int count, int chats, int textLength);
    // One text of that length without a single space into the open chat.
    void pushLongText(int length);
    // Incoming call invitations, each cancelled right after.
    void pushCallStorm(int pairs);
    // The next newest page of the open chat holds as many messages as the
    // last one, their ids falling between the ones already served; then every
    // socket is cut so that the client comes back and asks for it.
    void reconnectWithInterleavedPage();

    int turnServerRequests() const { return m_turnRequests; }
    int historyRequests() const { return m_historyRequests; }

    // A text of that length: words with spaces, or one unbroken run.
    static QString filler(int length, qint64 seed, bool spaces);

private:
    static constexpr qint64 kFirstExtraChat = 1000000;
    static constexpr qint64 kFirstExtraPeer = 500000;

    QJsonObject extraRow(int index) const;
    QJsonObject message(qint64 chatlinkid, qint64 mid, qint64 uid, const QString& text,
                        qint64 second) const;
    void onFrame(int connectionId, const WsFrame& frame);
    void answerOpenChat(int connectionId, int code, const QJsonObject& request);

    FakeZorq& m_http;
    FakeZorqIM& m_im;
    Options m_options;
    std::unique_ptr<DemoWorld> m_demo;
    qint64 m_nextMid = 10000000;
    qint64 m_nextCallId = 90000;
    bool m_interleave = false;
    int m_turnRequests = 0;
    int m_historyRequests = 0;
};

} // namespace fakezorq
