#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace kivo {

// Why an interactive screenshot gave no image: cancelled ("已取消截图") or
// failed with the text to show.
class ShotError : public std::exception {
public:
    enum class Kind { failed, cancelled };

    static ShotError failed(const QString& text) { return ShotError(Kind::failed, text); }
    static ShotError cancelled() {
        return ShotError(Kind::cancelled, QStringLiteral("已取消截图"));
    }

    Kind kind() const { return m_kind; }
    QString description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    ShotError(Kind kind, QString description)
        : m_kind(kind)
        , m_description(std::move(description))
        , m_utf8(m_description.toUtf8()) {}

    Kind m_kind;
    QString m_description;
    QByteArray m_utf8;
};

} // namespace kivo
