#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace kivo {

// The one error of the network layer. text() is what the user is shown.
class APIError : public std::exception {
public:
    enum class Kind {
        httpStatus,  // "HTTP " + status
        server,      // the server's (or an operation's) message, unchanged
        decode,      // "数据解析失败: " + the decoding failure
        network,     // the transport failure's own text
        invalidURL,  // "无效地址"
        notLoggedIn, // "未登录或登录已过期"
    };

    static APIError httpStatus(int status);
    static APIError server(const QString& message);
    static APIError decode(const QString& underlying);
    static APIError network(const QString& underlying);
    static APIError invalidURL();
    static APIError notLoggedIn();

    Kind kind() const { return m_kind; }
    // The status of httpStatus; 0 for the other kinds.
    int status() const { return m_status; }
    // The payload text: the server's message, or the underlying error's text
    // for decode and network; empty for the other kinds.
    QString message() const { return m_message; }
    // The user-facing text.
    QString text() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    APIError(Kind kind, int status, const QString& message);

    Kind m_kind;
    int m_status = 0;
    QString m_message;
    QByteArray m_what;
};

// A raw answer that is not JSON at all fails with the JSON reader's own error
// rather than an APIError, so that callers of the raw requests can tell a
// broken body from a refusal.
class JSONReadError : public std::exception {
public:
    explicit JSONReadError(const QString& text);
    QString text() const { return m_text; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_text;
    QByteArray m_what;
};

// The user-facing text of a failure thrown by the network layer (an APIError,
// a JSONReadError or any other std::exception).
QString errorText(const std::exception& error);

} // namespace kivo
