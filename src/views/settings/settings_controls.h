#pragma once

// The small dark controls every settings pane and sheet is built from. They
// keep no state beyond what their owner sets; texts are shown verbatim as
// plain text.

#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace kivo {

// A titled card: the title over a rounded card whose rows stand directly
// under each other; the owner puts a SettingsRowDivider between rows.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    void addRow(QWidget* row);
    void addDivider();
    // Removes every row (a list that is drawn again).
    void clearRows();
    QWidget* card() const { return m_card; }

private:
    QLabel* m_title = nullptr;
    QWidget* m_card = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

// A 1-pixel line starting where the row texts start.
class SettingsRowDivider : public QWidget {
    Q_OBJECT
public:
    explicit SettingsRowDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A small switch tinted with the accent colour. Its accessible name is the
// row's title.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(const QString& accessibleName, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A title and a switch. changed() is emitted only for a change made through
// the switch, after isOn() already holds the new value; setOn() changes the
// value silently.
class DarkToggleRow : public QWidget {
    Q_OBJECT
public:
    explicit DarkToggleRow(const QString& title, bool on = false, QWidget* parent = nullptr);

    bool isOn() const;
    void setOn(bool on);
    SettingsSwitch* toggle() const { return m_switch; }

Q_SIGNALS:
    void changed(bool on);

private:
    SettingsSwitch* m_switch = nullptr;
};

// A filled rounded button; the compact one is smaller.
class DarkButton : public QPushButton {
    Q_OBJECT
public:
    DarkButton(const QString& title, bool compact, QWidget* parent = nullptr);
    // Changes the text and the accessible name together.
    void setTitle(const QString& title);
};

// A tappable row: title, an optional value and a chevron.
class DarkNavRow : public QAbstractButton {
    Q_OBJECT
public:
    DarkNavRow(const QString& title, const QString& value = QString(), QWidget* parent = nullptr);
    QString value() const { return m_value; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_value;
};

// A title and a value on the right; not tappable.
class DarkInfoRow : public QWidget {
    Q_OBJECT
public:
    DarkInfoRow(const QString& title, const QString& value, QWidget* parent = nullptr);
    QString value() const;
    void setValue(const QString& value);

private:
    QLabel* m_value = nullptr;
};

// A title in a fixed box and a borderless field; a secure one masks what is
// typed.
class DarkFieldRow : public QWidget {
    Q_OBJECT
public:
    DarkFieldRow(const QString& title, bool secure, QWidget* parent = nullptr);
    QLineEdit* field() const { return m_field; }
    QString text() const;
    void setText(const QString& text);
    void setSecure(bool secure);

private:
    QLineEdit* m_field = nullptr;
};

// The red "NEW" badge.
class SettingsNewBadge : public QWidget {
    Q_OBJECT
public:
    explicit SettingsNewBadge(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A widget filled with one colour: the dark backgrounds of the page and its
// sheets, whatever the application's palette says.
class SettingsFill : public QWidget {
    Q_OBJECT
public:
    SettingsFill(const QColor& colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};

// Gives a picker the settings' dark look.
void styleSettingsPicker(QComboBox* picker);

// A label in the settings' type: the size in pixels, the main or the
// secondary text colour.
QLabel* settingsLabel(const QString& text, int pixelSize, bool secondary, QWidget* parent,
                      bool medium = false);

} // namespace kivo
