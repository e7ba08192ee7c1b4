#pragma once

#include "services/shortcuts/key_combo.h"

#include <QAbstractButton>
#include <QWidget>

class QToolButton;

namespace kivo {

class ShortcutHotkeyCenter;

// The capsule that shows a combination: "按下快捷键…" while recording, "无"
// for none, else the keys as this desktop names them.
class ShortcutKeyCapsule : public QAbstractButton {
    Q_OBJECT
public:
    explicit ShortcutKeyCapsule(QWidget* parent = nullptr);
    void display(const QString& text, bool recording, bool empty);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_recording = false;
    bool m_empty = false;
};

// One shortcut: its title, the capsule (click to record a new combination)
// and the clear button. While it records, an application-wide key filter
// takes the next key press: Escape ends without a change, a modifier alone
// waits for the key, a key that cannot be stored is ignored, any other key
// becomes the combination. The hotkey centre ignores keys meanwhile.
class ShortcutChipRow : public QWidget {
    Q_OBJECT
public:
    ShortcutChipRow(const QString& title, const KeyCombo& combo, ShortcutHotkeyCenter& centre,
                    QWidget* parent = nullptr);
    ~ShortcutChipRow() override;

    // The keys as this desktop names them ("Ctrl+Shift+A"); empty for none.
    static QString desktopText(const KeyCombo& combo);

    KeyCombo combo() const { return m_combo; }
    // Shows a combination without reporting it.
    void setCombo(const KeyCombo& combo);
    bool isRecording() const { return m_recording; }
    ShortcutKeyCapsule* capsule() const { return m_capsule; }
    QToolButton* clearButton() const { return m_clear; }
    QString capsuleText() const;

    void beginRecording();
    void endRecording();
    void clear();

Q_SIGNALS:
    // The user gave a new combination (or cleared it).
    void changed(const KeyCombo& combo);
    void recordingStarted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void take(const KeyCombo& combo);

    QString m_title;
    KeyCombo m_combo;
    ShortcutHotkeyCenter& m_centre;
    bool m_recording = false;
    ShortcutKeyCapsule* m_capsule = nullptr;
    QToolButton* m_clear = nullptr;
};

} // namespace kivo
