#pragma once

#include "json/json_scanner.h"
#include "json/member_value.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace kivo {

// A record reads the members of a JSON object by key, through one of two
// views with the same interface: ObjectMembers over a parsed object, or
// RecordFields read straight from the text. `Keys` names the members: an enum
// `Key` numbered from 0 and the array `kNames` of their JSON names in order.

// The first of the keys whose reading gives a value.
template <class Members, class Key, class Reader>
auto firstOf(const Members& members, std::initializer_list<Key> keys, Reader reader)
    -> decltype(reader(std::declval<const MemberValue&>())) {
    for (const Key key : keys) {
        const auto& value = members[key];
        if (value.isUndefined()) continue;
        if (auto result = reader(value)) return result;
    }
    return {};
}

// The members of a parsed object, looked up as they are asked for.
template <class Keys> class ObjectMembers {
public:
    using Key = typename Keys::Key;

    explicit ObjectMembers(const QJsonObject& object)
        : m_object(object) {}

    MemberValue operator[](Key key) const {
        const std::string_view name = Keys::kNames[size_t(key)];
        return MemberValue(m_object.value(QLatin1StringView(name.data(), qsizetype(name.size()))));
    }
    template <class Reader> auto first(std::initializer_list<Key> keys, Reader reader) const {
        return firstOf(*this, keys, reader);
    }

private:
    const QJsonObject& m_object;
};

// The members of one object read from its text; the others are left out.
template <class Keys> class RecordFields {
public:
    using Key = typename Keys::Key;
    static constexpr size_t kCount = Keys::kNames.size();

    RecordFields() { m_slot.fill(-1); }

    // Reads one object at the scanner's position into `fields`, which it
    // empties first; false when the scanner cannot read it (see JsonScanner)
    // or it names a key twice. One RecordFields can serve a whole list.
    static bool scan(JsonScanner& scanner, RecordFields& fields) {
        fields.clear();
        if (!scanner.take('{')) return false;
        if (scanner.take('}')) return true;
        do {
            const std::optional<QByteArrayView> name = scanner.key();
            if (!name) return false;
            if (const auto key = keyOf(*name)) {
                auto value = scanner.value();
                if (!value || !fields.set(*key, std::move(*value))) return false;
            } else if (!scanner.skipValue()) {
                return false;
            }
        } while (scanner.take(','));
        return scanner.take('}');
    }

    // Reads an array of objects at the scanner's position, handing each
    // object's fields to `row` in turn; false when the scanner cannot read it
    // or an element is not an object.
    template <class Row> static bool scanArray(JsonScanner& scanner, Row row) {
        if (!scanner.take('[')) return false;
        if (scanner.take(']')) return true;
        RecordFields fields;
        do {
            if (!scan(scanner, fields)) return false;
            row(fields);
        } while (scanner.take(','));
        return scanner.take(']');
    }

    static std::optional<Key> keyOf(QByteArrayView utf8Name) {
        return lookUp(utf8Name.size(), [utf8Name](std::string_view candidate) {
            return candidate.front() == utf8Name.front() &&
                   std::memcmp(candidate.data(), utf8Name.data(), candidate.size()) == 0;
        });
    }

    const MemberValue& operator[](Key key) const {
        static const MemberValue absent;
        const qint8 slot = m_slot[size_t(key)];
        return slot < 0 ? absent : m_members[slot];
    }

    template <class Reader> auto first(std::initializer_list<Key> keys, Reader reader) const {
        return firstOf(*this, keys, reader);
    }

    void clear() {
        m_slot.fill(-1);
        m_members.clear();
    }

    // False when the key is set already.
    bool set(Key key, MemberValue value) {
        qint8& slot = m_slot[size_t(key)];
        if (slot >= 0) return false;
        slot = qint8(m_members.size());
        m_members.append(std::move(value));
        return true;
    }

private:
    static constexpr size_t kLongestName = [] {
        size_t longest = 0;
        for (const std::string_view name : Keys::kNames)
            longest = std::max(longest, name.size());
        return longest;
    }();
    static_assert(kCount < 128, "slots are numbered in a signed byte");

    template <class Equal> static std::optional<Key> lookUp(qsizetype length, Equal equal) {
        // The keys of each name length.
        static const auto byLength = [] {
            std::array<std::vector<Key>, kLongestName + 1> table;
            for (size_t i = 0; i < kCount; ++i)
                table[Keys::kNames[i].size()].push_back(Key(i));
            return table;
        }();
        if (length <= 0 || size_t(length) > kLongestName) return {};
        for (const Key key : byLength[size_t(length)])
            if (equal(Keys::kNames[size_t(key)])) return key;
        return {};
    }

    std::array<qint8, kCount> m_slot;
    QVarLengthArray<MemberValue, 24> m_members;
};

} // namespace kivo
