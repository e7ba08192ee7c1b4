#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace kivo {

// A failure of the desktop's audio: a domain, a code and the text the user
// is shown (its localised description).
class MediaError : public std::exception {
public:
    MediaError(QString domain, int code, QString description)
        : m_domain(std::move(domain))
        , m_code(code)
        , m_description(std::move(description))
        , m_what(m_description.toUtf8()) {}

    QString domain() const { return m_domain; }
    int code() const { return m_code; }
    QString localizedDescription() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_domain;
    int m_code = 0;
    QString m_description;
    QByteArray m_what;
};

} // namespace kivo
