#pragma once

#include <QString>

#include <optional>

namespace kivo {

// The desktop's clipboard as plain text. Main thread.
class ClipboardText {
public:
    virtual ~ClipboardText() = default;
    // The clipboard's plain text; nothing when it holds none.
    virtual std::optional<QString> text() const = 0;
    // Replaces the clipboard's content with the text.
    virtual void setText(const QString& text) = 0;
};

// The desktop's own clipboard (QClipboard).
class SystemClipboardText : public ClipboardText {
public:
    std::optional<QString> text() const override;
    void setText(const QString& text) override;
};

} // namespace kivo
