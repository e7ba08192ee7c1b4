#pragma once

#include "json/api_response.h"
#include "json/json_scanner.h"
#include "json/record_fields.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <utility>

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
    if (!scanner.take('{')) return {};
    // "ok", "code" and "msg", for the envelope rules to judge.
    QJsonObject envelope;
    bool sawData = false;
    QList<Record> records;
    const auto add = [&records](const RecordFields<Keys>& fields) {
        if (auto record = Record::from(fields)) records.append(std::move(*record));
    };
    if (!scanner.take('}')) {
        do {
            const std::optional<QByteArrayView> key = scanner.key();
            if (!key) return {};
            if (*key == "data") {
                if (std::exchange(sawData, true) || !RecordFields<Keys>::scanArray(scanner, add))
                    return {};
            } else if (*key == "ok" || *key == "code" || *key == "msg") {
                const QString name = QString::fromLatin1(key->data(), key->size());
                const std::optional<MemberValue> value = scanner.value();
                if (!value || envelope.contains(name)) return {};
                envelope.insert(name, value->json());
            } else if (!scanner.skipValue()) {
                return {};
            }
        } while (scanner.take(','));
        if (!scanner.take('}')) return {};
    }
    if (!scanner.atEnd() || !sawData) return {};
    // Only a plain success is read here; an expired login takes the envelope's
    // own road.
    const auto response = APIResponse<EmptyData>::decode(envelope);
    if (!response || response->isAuthExpired() || response->ok != true) return {};
    return records;
}

} // namespace kivo
