// Operation notices: a burn-after-reading message that was read, a recalled
// message, and for every notice a reload of the session list.

#include "services/store/app_state.h"

#include "services/store/lists/message_list_model.h"

namespace kivo {

namespace {

// The operation codes of these notices that change the open conversation.
enum class NoticeOper : qint64 {
    recalled = 9,
    burnDestroyed = 18,
};

const QString kBurnDestroyedText = QStringLiteral("「阅后即焚消息已销毁」");
const QString kRecallKey = QStringLiteral("msgback");

std::optional<qint64> noticeMid(const QJsonObject& body) {
    if (auto mid = AppState::intValue(body.value(QLatin1StringView("operbizdata")))) return mid;
    return AppState::intValue(body.value(QLatin1StringView("bizdata")));
}

} // namespace

void AppState::handleOperNtf(const std::optional<QJsonObject>& body, bool isGroup) {
    std::optional<qint64> oper;
    std::optional<qint64> mid;
    if (body) {
        oper = intValue(body->value(QLatin1StringView("oper")));
        if (oper) mid = noticeMid(*body);
    }

    if (oper == qint64(NoticeOper::burnDestroyed) && mid) {
        const int row = m_messages->rowOfMid(*mid);
        if (row >= 0) {
            ChatMessage message = m_messages->at(row);
            message.c = kBurnDestroyedText;
            message.ct = 1;
            message.operbizdata.reset();
            m_messages->replaceMessageAt(row, std::move(message));
        }
    } else if (oper == qint64(NoticeOper::recalled) && mid) {
        const int removed = m_messages->removeMid(*mid);
        // The notice row goes only into the conversation the recall belongs
        // to: the notice's own chat when it names one, else the open chat
        // only when the recalled message was shown there.
        const std::optional<qint64> noticeChat =
            intValue(body->value(QLatin1StringView("chatlinkid")));
        const bool belongsHere =
            m_selectedSessionID && (noticeChat ? *noticeChat == *m_selectedSessionID : removed > 0);
        if (isGroup && belongsHere) {
            ChatMessage notice;
            notice.chatlinkid = m_selectedSessionID;
            notice.sendbysys = 1;
            notice.sysmsgkey = kRecallKey;
            const QJsonValue nick = body->value(QLatin1StringView("opernick"));
            if (nick.isString()) notice.opernick = nick.toString();
            m_messages->append(MessageRow::make(std::move(notice)));
        }
    }
    startForcedSessionRefresh();
}

} // namespace kivo
