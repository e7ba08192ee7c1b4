/*
 * Decides from a snapshot of the process whether the web engine would refuse to start. Only root
 * as the effective user is a problem, and only with no sandbox opt-out, which may come from the
 * variable, from the Chromium flags or from the switches after "--webEngineArgs".
 * currentConditions reads the process, and problemFor depends on its argument alone, so it can be
 * tested with made-up conditions.
 */
#include "platform/web_engine_start.h"

#include <QCoreApplication>

#include <unistd.h>

namespace kivo::WebEngineStart {

namespace {

bool turnsTheSandboxOff(const QByteArray& variable) {
    const QByteArray value = variable.trimmed();
    // Any non-empty value other than "0" counts, so "1" or even "false" turns the sandbox off; " 0
    // " is trimmed and does not.
    return !value.isEmpty() && value != "0";
}

bool namesNoSandbox(const QStringList& words) {
    return words.contains(QStringLiteral("--no-sandbox"));
}

} // namespace

Conditions currentConditions() {
    Conditions conditions;
    conditions.root = ::geteuid() == 0;
    conditions.disableSandboxVariable = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    conditions.chromiumFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (QCoreApplication::instance()) conditions.arguments = QCoreApplication::arguments();
    return conditions;
}

std::optional<QString> problemFor(const Conditions& conditions) {
    if (!conditions.root) return std::nullopt;
    if (turnsTheSandboxOff(conditions.disableSandboxVariable)) return std::nullopt;
    if (namesNoSandbox(
            QString::fromLocal8Bit(conditions.chromiumFlags).split(u' ', Qt::SkipEmptyParts)))
        return std::nullopt;
    // The engine takes its own switches after "--webEngineArgs".
    const qsizetype engineArgs = conditions.arguments.indexOf(QStringLiteral("--webEngineArgs"));
    // Only the words after the marker are searched: a "--no-sandbox" before it belongs to the
    // program, not to the engine.
    if (engineArgs >= 0 && namesNoSandbox(conditions.arguments.mid(engineArgs + 1)))
        return std::nullopt;
    return QStringLiteral("the web engine cannot run as root with its sandbox on");
}

std::optional<QString> problem() {
    return problemFor(currentConditions());
}

} // namespace kivo::WebEngineStart
