#pragma once

#include "models/json/json_scanner.h"
#include "models/json/record_fields.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace kivo {

// The records of a successful list answer, {"ok":true, "code":…, "msg":…,
// "data":[{…}, …]}, read straight from its text through
// Record::from(RecordFields<Keys>): exactly what the envelope rules and
// recordsOf would give for the parsed answer. Nothing for any other answer (a
// refusal, an expired login, "data" not an array of objects) and for text the
// scanner does not take; the caller then parses the answer and applies the
// envelope rules to it.
template <class Record, class Keys>
std::optional<QList<Record>> scanListAnswer(const QByteArray& text) {
    JsonScanner scanner(text);
    if (!scanner.take('{') || scanner.take('}')) return {};
    bool sawOk = false, sawCode = false, sawMsg = false, sawData = false;
    QList<Record> records;
    const auto once = [](bool& seen) { return !std::exchange(seen, true); };
    do {
        const std::optional<QByteArrayView> key = scanner.key();
        if (!key) return {};
        if (*key == "ok") {
            const auto value = scanner.value();
            const QJsonValue* ok = value ? value->other() : nullptr;
            if (!once(sawOk) || !ok || !ok->isBool() || !ok->toBool()) return {};
        } else if (*key == "code") {
            const auto value = scanner.value();
            if (!value || !once(sawCode)) return {};
            // The codes of an expired login take the envelope's own road.
            if (const qint64* code = value->integer()) {
                if (*code >= 1001 && *code <= 1003) return {};
            } else if (!value->other() || !value->other()->isNull()) {
                return {};
            }
        } else if (*key == "msg") {
            const auto value = scanner.value();
            if (!value || !once(sawMsg)) return {};
            if (!value->isString() && (!value->other() || !value->other()->isNull())) return {};
        } else if (*key == "data") {
            if (!once(sawData) || !scanner.take('[')) return {};
            if (!scanner.take(']')) {
                RecordFields<Keys> fields;
                do {
                    if (!RecordFields<Keys>::scan(scanner, fields)) return {};
                    if (auto record = Record::from(fields)) records.append(std::move(*record));
                } while (scanner.take(','));
                if (!scanner.take(']')) return {};
            }
        } else if (!scanner.skipValue()) {
            return {};
        }
    } while (scanner.take(','));
    if (!scanner.take('}') || !scanner.atEnd() || !sawOk || !sawData) return {};
    return records;
}

} // namespace kivo
