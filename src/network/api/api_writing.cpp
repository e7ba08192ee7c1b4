/*
 * Asks the server's writing assistant for a moments reply. It sends the instruction, theme, name
 * and history, plus at most three image URLs, as one form-encoded POST. The text is then taken
 * from the answer object's "text", "content" or "reply" key, or else from a bare "data" value.
 */
#include "network/api/api_writing.h"

#include "json/json_readers.h"
#include "json/json_text.h"
#include "network/api_client.h"
#include "network/api_request.h"

#include <QJsonArray>

namespace kivo::APIService {

namespace {

constexpr qsizetype kMaxImageUrls = 3;

} // namespace

QCoro::Task<QString> assistantMomentsReply(QString instruction, QString theme,
                                           QStringList imageUrls, QString myName,
                                           QString aiHistory) {
    // These four fields are sent even when empty; only the image list is left out when there is
    // nothing in it.
    APIParams body{{QStringLiteral("instruction"), instruction},
                   {QStringLiteral("aiHistory"), aiHistory},
                   {QStringLiteral("myName"), myName},
                   {QStringLiteral("theme"), theme}};
    if (!imageUrls.isEmpty()) {
        // mid clips the list: five URLs send the first three, while two pass unchanged.
        const QJsonArray urls = QJsonArray::fromStringList(imageUrls.mid(0, kMaxImageUrls));
        body.insert(QStringLiteral("imageUrls"), writeJsonText(urls, SlashStyle::Escaped));
    }
    const AnyJSON answer = co_await APIClient::shared().postJSON<AnyJSON>(
        QStringLiteral("/assistant/moments-reply"), body, PathSuffix::zorq);

    if (auto text = pick(api::answerObject(answer), {"text", "content", "reply"}, stringFlex))
        co_return *text;
    // A bare text or number as the answer's "data" (an object there is the
    // inner object, already read).
    if (answer.isObject()) {
        if (auto text = stringFlex(answer.toObject().value(QLatin1StringView("data"))))
            co_return *text;
    }
    // Reached only when neither the answer object nor "data" gave a text.
    throw APIError::server(QStringLiteral("AI 未返回内容"));
}

} // namespace kivo::APIService
