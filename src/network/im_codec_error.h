#pragma once

#include <QString>

#include <stdexcept>

namespace kivo {

// A failure of the IM frame codec or of gzip inflation. The text is fixed
// and user-facing ("WS 帧过短", "gzip 解压失败 (-3)", ...).
class IMCodecError : public std::runtime_error {
public:
    explicit IMCodecError(const QString& text)
        : std::runtime_error(text.toStdString())
        , m_text(text) {}

    const QString& text() const { return m_text; }

private:
    QString m_text;
};

} // namespace kivo
