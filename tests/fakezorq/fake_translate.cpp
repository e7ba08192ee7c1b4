/*
 * Stands in for an outside translation service on a FakeZorq: the constructor registers a token
 * route and a translation route. The token route counts issued tokens, and the translation route
 * accepts only the most recently issued one, so each new token makes the earlier ones fail. Tests
 * can set the expiry sent with tokens and the function that produces translations.
 */
#include "fakezorq/fake_translate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace fakezorq {

FakeTranslate::FakeTranslate(FakeZorq& server) {
    server.setHandler(QString::fromLatin1(kTokenPath),
                      [this](const RecordedRequest& request) { return tokenReply(request); });
    server.setHandler(QString::fromLatin1(kTranslatePath),
                      [this](const RecordedRequest& request) { return translateReply(request); });
}

QString FakeTranslate::lastToken() const {
    // The token text comes only from the issue counter: after three grants it is "token-3".
    return m_issued == 0 ? QString() : QStringLiteral("token-%1").arg(m_issued);
}

Reply FakeTranslate::tokenReply(const RecordedRequest& request) {
    // Requires grant_type "client_credentials" and a non-empty client id and secret. Any other
    // request gets 401 and issues no token.
    if (request.param(QStringLiteral("grant_type")) != u"client_credentials" ||
        request.param(QStringLiteral("client_id")).isEmpty() ||
        request.param(QStringLiteral("client_secret")).isEmpty()) {
        return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("invalid_client")}},
                           401);
    }
    // The counter goes up before the token is built, so the reply carries the token just issued.
    ++m_issued;
    QJsonObject answer{{QStringLiteral("access_token"), lastToken()}};
    if (m_expiresIn) answer.insert(QStringLiteral("expires_in"), *m_expiresIn);
    return Reply::json(answer);
}

Reply FakeTranslate::translateReply(const RecordedRequest& request) const {
    const QString token = request.param(QStringLiteral("access_token"));
    // Only the newest token passes. A missing or earlier token gets an error_code body instead of
    // a result.
    if (token.isEmpty() || token != lastToken()) {
        return Reply::json(
            QJsonObject{{QStringLiteral("error_code"), 110},
                        {QStringLiteral("error_msg"),
                         QStringLiteral("Access token invalid or no longer valid")}});
    }
    // The text and languages come from a JSON body. Missing fields read as empty strings and still
    // get translated.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString q = body.value(QStringLiteral("q")).toString();
    const QString from = body.value(QStringLiteral("from")).toString();
    const QString to = body.value(QStringLiteral("to")).toString();
    const QString dst = m_translator ? m_translator(q, from, to) : QStringLiteral("译:") + q;
    const QJsonObject entry{{QStringLiteral("src"), q}, {QStringLiteral("dst"), dst}};
    return Reply::json(
        QJsonObject{{QStringLiteral("result"),
                     QJsonObject{{QStringLiteral("from"), from},
                                 {QStringLiteral("to"), to},
                                 {QStringLiteral("trans_result"), QJsonArray{entry}}}},
                    {QStringLiteral("log_id"), 1}});
}

} // namespace fakezorq
