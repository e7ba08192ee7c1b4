#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivo {

// A button of an official account's custom menu; one with children opens a
// sub-menu.
struct MpMenuButton {
    // Levels of buttons read from one menu, the top level included. The
    // conversation shows two; deeper ones are dropped so that a hostile answer
    // cannot drive the parser (or comparing and hashing the tree) arbitrarily deep.
    static constexpr int kMaxDepth = 16;

    // Sent back when the button is clicked; any value, 0 included.
    qint64 id = 0;
    QString name;
    qint64 menuType = 0;
    std::optional<QString> url;
    std::optional<QString> content;
    QList<MpMenuButton> children;

    // Nothing without an id or a non-blank name. Children are read only when
    // "children" holds objects alone; those that give nothing are left out.
    static std::optional<MpMenuButton> from(const QJsonObject& object);

    bool operator==(const MpMenuButton&) const = default;

private:
    static std::optional<MpMenuButton> from(const QJsonObject& object, int depth);
};

size_t qHash(const MpMenuButton& value, size_t seed = 0);

} // namespace kivo
