#pragma once

#include "fakezorq/fake_zorq.h"

#include <QString>

#include <functional>
#include <optional>

namespace fakezorq {

// The outside translation service's two endpoints on a FakeZorq: a token
// endpoint that hands out "token-1", "token-2", ... and a translation
// endpoint that answers a request carrying a token it gave out. Tests
// replace either answer with setReply/replyNth for the error cases.
class FakeTranslate {
public:
    static constexpr const char* kTokenPath = "/oauth/2.0/token";
    static constexpr const char* kTranslatePath = "/rpc/2.0/mt/texttrans/v1";

    explicit FakeTranslate(FakeZorq& server);

    // The "expires_in" of the next tokens; none leaves the field out.
    void setExpiresIn(std::optional<qint64> seconds) { m_expiresIn = seconds; }
    // What a text becomes; by default "译:" + the text.
    void
    setTranslator(std::function<QString(const QString& q, const QString& from, const QString& to)>
                      translator) {
        m_translator = std::move(translator);
    }

    int tokensIssued() const { return m_issued; }
    // The last token handed out ("" before the first).
    QString lastToken() const;

private:
    Reply tokenReply(const RecordedRequest& request);
    Reply translateReply(const RecordedRequest& request) const;

    std::optional<qint64> m_expiresIn = 2'592'000;
    std::function<QString(const QString&, const QString&, const QString&)> m_translator;
    int m_issued = 0;
};

} // namespace fakezorq
