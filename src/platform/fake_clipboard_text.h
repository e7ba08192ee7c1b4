#pragma once

#include "platform/clipboard_text.h"

namespace kivo {

// Stand-in for tests: a clipboard of its own, counting the reads.
class FakeClipboardText : public ClipboardText {
public:
    std::optional<QString> text() const override {
        ++reads;
        return content;
    }
    void setText(const QString& text) override { content = text; }

    std::optional<QString> content;
    mutable int reads = 0;
};

} // namespace kivo
