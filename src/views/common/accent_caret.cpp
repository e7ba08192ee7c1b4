#include "views/common/accent_caret.h"

#include "util/meta_cast.h"
#include "views/common/theme.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleHints>
#include <QTextEdit>
#include <QTimer>

namespace kivo::AccentCaret {

namespace {

constexpr const char* kPainterName = "kivo-accent-caret";
constexpr const char* kWatcherName = "kivo-accent-caret-watcher";

// Hides a line edit's own caret.
class NoCaretStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_TextCursorWidth) return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Draws one input's caret: after the input has painted itself, on its
// surface (the line edit, or the text edit's viewport).
class CaretPainter : public QObject {
public:
    explicit CaretPainter(QWidget* input)
        : QObject(input)
        , m_input(input)
        , m_width(std::max(1, input->style()->pixelMetric(QStyle::PM_TextCursorWidth))) {
        setObjectName(QString::fromLatin1(kPainterName));
        if (auto* line = qobject_cast<QLineEdit*>(input)) {
            m_surface = line;
            line->setStyle(makeNoCaretStyle(this));
            connect(line, &QLineEdit::cursorPositionChanged, this, &CaretPainter::restart);
            connect(line, &QLineEdit::textChanged, this, &CaretPainter::restart);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(input)) {
            m_surface = plain->viewport();
            plain->setCursorWidth(0);
            connect(plain, &QPlainTextEdit::cursorPositionChanged, this, &CaretPainter::restart);
        } else if (auto* rich = qobject_cast<QTextEdit*>(input)) {
            m_surface = rich->viewport();
            rich->setCursorWidth(0);
            connect(rich, &QTextEdit::cursorPositionChanged, this, &CaretPainter::restart);
        }
        const int flash = QGuiApplication::styleHints()->cursorFlashTime();
        m_blink.setInterval(flash > 0 ? flash / 2 : 0);
        connect(&m_blink, &QTimer::timeout, this, [this] {
            m_on = !m_on;
            repaint();
        });
        input->installEventFilter(this);
        if (m_surface != input) m_surface->installEventFilter(this);
        restart();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_input && event->type() == QEvent::FocusIn) restart();
        if (watched == m_input && event->type() == QEvent::FocusOut) {
            m_blink.stop();
            m_on = false;
            repaint();
        }
        if (watched != m_surface || event->type() != QEvent::Paint || m_painting) return false;
        // The input paints first (this filter stays out of the way while it
        // does), then the caret goes on top.
        m_painting = true;
        QCoreApplication::sendEvent(m_surface, event);
        m_painting = false;
        if (shown()) {
            QPainter painter(m_surface);
            const QRect box = caretBox();
            painter.fillRect(QRect(box.left(), box.top(), m_width, box.height()), Theme::primary());
        }
        return true;
    }

private:
    bool readOnly() const {
        if (auto* line = qobject_cast<QLineEdit*>(m_input)) return line->isReadOnly();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(m_input)) return plain->isReadOnly();
        if (auto* rich = qobject_cast<QTextEdit*>(m_input)) return rich->isReadOnly();
        return true;
    }

    bool shown() const { return m_on && m_input->hasFocus() && !readOnly(); }

    // Where the box would draw its own caret, on the surface.
    QRect caretBox() const {
        if (auto* plain = qobject_cast<QPlainTextEdit*>(m_input)) return plain->cursorRect();
        if (auto* rich = qobject_cast<QTextEdit*>(m_input)) return rich->cursorRect();
        const QRect box = m_input->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The rectangle is as wide as the caret the box would draw, centred
        // on the insertion point; this caret starts there.
        return QRect(box.center().x(), box.top(), m_width, box.height());
    }

    void restart() {
        m_on = true;
        if (m_input->hasFocus() && m_blink.interval() > 0)
            m_blink.start();
        else
            m_blink.stop();
        repaint();
    }

    void repaint() {
        if (m_surface) m_surface->update();
    }

    QWidget* m_input;
    QPointer<QWidget> m_surface;
    QTimer m_blink;
    int m_width = 1;
    bool m_on = false;
    bool m_painting = false;
};

bool isTextInput(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget);
}

// An input that hid its own caret draws one of its own.
bool drawsItsOwnCaret(const QWidget* input) {
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(input)) return plain->cursorWidth() == 0;
    if (auto* rich = qobject_cast<const QTextEdit*>(input)) return rich->cursorWidth() == 0;
    return input->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, input) == 0;
}

// Gives each input the caret as it first takes the focus.
class FocusWatcher : public QObject {
public:
    explicit FocusWatcher(QObject* parent)
        : QObject(parent) {
        setObjectName(QString::fromLatin1(kWatcherName));
    }

protected:
    // Every object's focus events pass here, the web engine's own among
    // them, whose classes carry no run-time type records: an object is cast
    // only once the meta-object system has said it is a widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn) return false;
        if (QWidget* widget = metaCast<QWidget>(watched)) attach(widget);
        return false;
    }
};

} // namespace

bool isAttached(const QWidget* input) {
    return input && input->findChild<QObject*>(QString::fromLatin1(kPainterName),
                                               Qt::FindDirectChildrenOnly);
}

void attach(QWidget* input) {
    if (!input || !isTextInput(input) || isAttached(input) || drawsItsOwnCaret(input)) return;
    new CaretPainter(input);
}

void install(QApplication& app) {
    if (app.findChild<QObject*>(QString::fromLatin1(kWatcherName), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new FocusWatcher(&app));
}

QStyle* makeNoCaretStyle(QObject* owner) {
    auto* style = new NoCaretStyle(QApplication::style()->name());
    style->setParent(owner);
    return style;
}

} // namespace kivo::AccentCaret
