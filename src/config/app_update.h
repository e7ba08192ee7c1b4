/*
 * Declares the answer of the version check as a plain value type with member-wise equality, and
 * the update installer's error type. An InstallError is built only through its three static
 * factories, since its constructor is private. Each kind maps to a fixed Chinese text for the
 * user.
 */
#pragma once

#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

namespace kivo {

// The answer of the version check.
struct AppUpdateCheckResult {
    bool hasUpdate = false;
    bool force = false;
    std::optional<QString> version;
    std::optional<QString> content;
    std::optional<QUrl> downloadURL;

    bool operator==(const AppUpdateCheckResult&) const = default;
};

namespace AppUpdateInstaller {

// The errors of the update installer, with their user-facing texts.
class InstallError : public std::exception {
public:
    enum class Kind { downloadFailed, badURL, emptyFile };

    static InstallError downloadFailed(const QString& reason) {
        return InstallError(Kind::downloadFailed, reason);
    }
    static InstallError badURL() { return InstallError(Kind::badURL, {}); }
    static InstallError emptyFile() { return InstallError(Kind::emptyFile, {}); }

    Kind kind() const { return m_kind; }
    QString reason() const { return m_reason; }

    QString localizedDescription() const {
        switch (m_kind) {
        case Kind::downloadFailed:
            // Only this kind carries a reason. It follows the fixed prefix, so an empty reason
            // shows the prefix alone.
            return QStringLiteral("下载失败：") + m_reason;
        case Kind::badURL:
            return QStringLiteral("更新地址无效");
        case Kind::emptyFile:
            return QStringLiteral("下载文件为空");
        }
        // The factories pass only the three kinds, so this is not reached through them; it keeps
        // every path returning a value.
        return {};
    }

    const char* what() const noexcept override { return "update install error"; }

private:
    InstallError(Kind kind, QString reason) : m_kind(kind), m_reason(std::move(reason)) {}
    Kind m_kind;
    QString m_reason;
};

} // namespace AppUpdateInstaller

} // namespace kivo
