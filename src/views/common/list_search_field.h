#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace kivo {

// The search box above a list: a magnifying glass and a borderless field
// on a rounded fill. `padded` adds side margins; `glass` is the translucent
// white look for glass backgrounds. Typing reports the text at once.
class ListSearchField : public QWidget {
    Q_OBJECT
public:
    ListSearchField(const QString& placeholder, bool padded, bool glass, QWidget* parent = nullptr);

    QString text() const;
    // Setting the text from outside (a caller resetting its search) shows
    // at once and reports no edit.
    void setText(const QString& text);
    bool padded() const { return m_padded; }
    bool glass() const { return m_glass; }
    void setGlass(bool glass);
    QLineEdit* lineEdit() const { return m_edit; }

Q_SIGNALS:
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyLook();
    QRectF fieldRect() const;

    bool m_padded = false;
    bool m_glass = false;
    QLabel* m_symbol = nullptr;
    QLineEdit* m_edit = nullptr;
};

} // namespace kivo
