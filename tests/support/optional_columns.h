#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// Record fields that may be absent, as Qt Test data columns: a record test
// names the column types Text and Id and compares them with QTEST.
namespace kivo::test {
using Text = std::optional<QString>;
using Id = std::optional<qint64>;
} // namespace kivo::test

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)
