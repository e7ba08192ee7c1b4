#pragma once

#include "platform/file_revealer.h"

#include <QStringList>

namespace kivo {

// Stand-in for tests: remembers what it was asked to show.
class FakeFileRevealer : public FileRevealer {
public:
    void reveal(const QString& path) override { m_revealed.append(path); }
    const QStringList& revealed() const { return m_revealed; }

private:
    QStringList m_revealed;
};

} // namespace kivo
