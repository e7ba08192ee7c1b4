// Feeds arbitrary answers to every record reader and arbitrary texts to the
// encrypted message-text format: each must give a record, a default or
// nothing, never crash, hang or touch memory it does not own.
#include "crypto/p2p_sm_crypto.h"
#include "models/channels/channel_notify_item.h"
#include "models/channels/channel_video.h"
#include "models/chat/chat_message.h"
#include "models/chat/chat_session.h"
#include "models/chat/collected_message.h"
#include "models/chat/message_page.h"
#include "models/chat/quote_payload.h"
#include "models/contacts/friend.h"
#include "models/contacts/group_item.h"
#include "models/contacts/login_device.h"
#include "models/contacts/user.h"
#include "models/contacts/user_settings.h"
#include "json/json_readers.h"
#include "json/list_answer.h"
#include "models/login/im_server_info.h"
#include "models/login/login_qr_code.h"
#include "models/login/qr_check_result.h"
#include "models/mini_programs/mini_program_item.h"
#include "models/moments/moment_comment.h"
#include "models/moments/moment_item.h"
#include "models/money/red_packet_detail_info.h"
#include "models/money/red_packet_status_info.h"
#include "models/official_accounts/mp_account.h"
#include "models/official_accounts/mp_article.h"
#include "models/official_accounts/mp_article_comment.h"
#include "models/official_accounts/mp_menu_button.h"
#include "models/official_accounts/mp_session_feed_item.h"
#include "models/relay/group_relay_detail.h"
#include "models/stickers/collect_emotion.h"
#include "models/stickers/emj_item.h"
#include "models/stickers/emj_pack.h"
#include "settings/user_defaults.h"

#include <QDir>
#include <QJsonDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

using namespace kivo;

template <class T> void consume(const T& value) {
    volatile std::size_t sink = qHash(value);
    (void)sink;
}

// Every getter a list row calls, so the derived fields are read too.
void paint(const ChatMessage& m) {
    QString all = m.id() + m.displayText(QStringLiteral("me")) + m.displayText(std::nullopt);
    all += m.fileSizeText().value_or(QString());
    const auto size = m.emotionSize();
    if (!(size.width() >= 0 && size.height() >= 0)) std::abort();
    (void)m.imageURL(), (void)m.videoURL(), (void)m.videoCoverURL(), (void)m.voiceURL();
    (void)m.voiceSeconds(), (void)m.fileURL(), (void)m.fileName(), (void)m.emotionRelativePath();
    (void)m.cardInfo(), (void)m.locationInfo(), (void)m.shareLocationSessionId();
    (void)m.callInfo(), (void)m.redPacketInfo(), (void)m.transferInfo(), (void)m.forwardInfo();
    (void)m.quote(), (void)m.isBurnDestroyed(), (void)m.canForward(), (void)m.canWithdraw();
    (void)QuotePayload::from(m, QStringLiteral("me"));
    // A copy with its text changed must not keep the old derived fields.
    ChatMessage edited = m;
    edited.c = QStringLiteral("x");
    edited.ct.reset();
    edited.sysmsgkey.reset();
    edited.sendbysys.reset();
    if (edited.displayText(std::nullopt) != u"x" || edited.fileName()) std::abort();
}

void readObject(const QJsonObject& o) {
    if (auto m = ChatMessage::from(o)) {
        consume(*m);
        paint(*m);
    }
    if (auto s = ChatSession::from(o)) (void)s->previewText(), (void)s->cacheDict();
    if (auto v = CollectedMessage::from(o)) consume(*v);
    if (auto v = Friend::from(o)) consume(*v);
    if (auto v = GroupItem::from(o)) consume(*v);
    if (auto v = LoginDevice::from(o)) consume(*v);
    (void)User::decode(o);
    (void)UserSettings::from(o);
    (void)IMServerInfo::decode(o);
    if (auto v = LoginQRCode::decode(o)) (void)v->displayPayload();
    (void)QRCheckResult::from(o, false);
    (void)QRCheckResult::from(o, true);
    if (auto v = MiniProgramItem::from(o)) consume(*v);
    if (auto v = MomentComment::from(o)) consume(*v);
    if (auto v = MomentItem::from(o, 7)) consume(*v);
    consume(RedPacketDetailInfo::from(o, QStringLiteral("s")));
    consume(RedPacketStatusInfo::from(o));
    if (auto v = MpAccount::from(o)) consume(*v);
    if (auto v = MpArticle::from(o)) consume(*v);
    if (auto v = MpArticleComment::from(o)) consume(*v);
    if (auto v = MpMenuButton::from(o)) consume(*v);
    if (auto v = MpSessionFeedItem::from(o, 1)) consume(*v);
    consume(GroupRelayDetail::from(o, QStringLiteral("1")));
    if (auto v = CollectEmotion::from(o)) consume(*v);
    if (auto v = EmjItem::from(o)) consume(*v);
    if (auto v = EmjPack::from(o)) consume(*v);
    if (auto v = ChannelVideo::from(o)) consume(*v);
    if (auto v = ChannelNotifyItem::from(o)) consume(*v);
}

// The text readers take any text as the full parser does: the same page, the
// same chat list, or nothing where the parser's road gives something else.
void readStraight(const QByteArray& bytes, const QJsonDocument& document) {
    const std::optional<MessagePage> page = MessagePage::read(bytes);
    if (page.has_value() != document.isObject()) std::abort();
    if (page && !(*page == MessagePage::of(document.object()))) std::abort();
    if (const auto scanned = MessagePage::scan(bytes); scanned && !(*scanned == *page))
        std::abort();

    if (const auto sessions = scanListAnswer<ChatSession, SessionKeys>(bytes)) {
        const QJsonObject answer = document.object();
        if (answer.value(QLatin1StringView("ok")) != QJsonValue(true)) std::abort();
        const QJsonValue rows = answer.value(QLatin1StringView("data"));
        if (!rows.isArray() || *sessions != recordsOf<ChatSession>(parseListJSON(rows)))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Loggers write to standard output; the fuzzer's own report goes to
    // standard error. The shared key is the default one, from a settings
    // file of our own.
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    UserDefaults::useFile(QDir::tempPath() +
                          QStringLiteral("/kivo-fuzz-records-%1.json").arg(getpid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        readObject(document.object());
        // Nested objects as the list and detail answers carry them.
        for (const QJsonValue& value : document.object())
            if (value.isObject()) readObject(value.toObject());
    }
    for (const QJsonObject& row : parseListJSON(document.isArray() ? QJsonValue(document.array())
                                                                   : QJsonValue(document.object())))
        readObject(row);
    readStraight(bytes, document);

    // The message-text format: whatever decrypts must encrypt back to a text
    // that decrypts to the same.
    const QString text = QString::fromUtf8(bytes);
    (void)QuotePayload::decode(text);
    const std::optional<QString> plain = P2pSmCrypto::decryptText(text);
    (void)P2pSmCrypto::decryptForDisplay(text, 1);
    if (plain && text.startsWith(QLatin1StringView(P2pSmCrypto::kPrefix))) {
        const auto again = P2pSmCrypto::encryptText(*plain);
        if (!again || P2pSmCrypto::decryptText(*again) != plain) std::abort();
    }
    return 0;
}
