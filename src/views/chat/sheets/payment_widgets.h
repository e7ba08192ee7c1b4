#pragma once

// Small pieces the money sheets share: white cards, round icon buttons, the
// accent submit button and a gradient backdrop.

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;

namespace kivo {

class BusySpinner;

// The colour at the given opacity (0 to 1).
QColor withOpacity(QColor colour, qreal opacity);

// A white rounded card.
QFrame* makePaymentCard(QWidget* parent);

// A round button showing one symbol, named by its tooltip.
QPushButton* makeRoundSymbolButton(const QString& symbol, const QString& name, int frame,
                                   int symbolSize, const QColor& symbolColour, const QColor& fill,
                                   QWidget* parent);

// A line edit without a frame or a background, its text at one size.
QLineEdit* makeBareField(const QString& placeholder, const QString& name, int pixelSize,
                         QFont::Weight weight, QWidget* parent);

// The first lines of a text from outside, at most `maxLines` lines of at
// most `maxChars` characters in all, with "…" where it was cut.
QString clippedLines(const QString& text, int maxLines, int maxChars = 240);

// The text laid out in `width` pixels of `font`, cut to `maxLines` lines
// with "…" at the end of the last when it goes on.
QString elidedToLines(const QString& text, const QFont& font, int width, int maxLines);

// A full-width button on the accent colour, dimmed while disabled; while
// busy it shows a small spinner before its busy label.
class PaymentSubmitButton : public QPushButton {
    Q_OBJECT
public:
    PaymentSubmitButton(const QString& label, const QColor& accent, QWidget* parent = nullptr);

    void setBusy(bool busy, const QString& busyLabel);
    bool busy() const { return m_busy; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QString m_label;
    QColor m_accent;
    bool m_busy = false;
    BusySpinner* m_spinner = nullptr;
    QLabel* m_text = nullptr;
};

// A rectangle filled with a gradient from its top-left to its bottom-right.
class GradientBox : public QWidget {
    Q_OBJECT
public:
    GradientBox(QList<QColor> stops, int radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QColor> m_stops;
    int m_radius;
};

} // namespace kivo
