/*
 * Builds the empty detail pane as a column whose equal stretches above and below keep the symbol,
 * title and optional subtitle centred vertically, over a background filled from the palette. The
 * subtitle label is made only when a subtitle is given, and the symbol is drawn as a pixmap by
 * paintSymbol.
 */
#include "views/common/pane_empty_state.h"

#include "views/common/common_style.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace kivo {

namespace {
// A centred label with word wrap, so a long title breaks over several lines.
QLabel* makeText(const QString& text, int pixelSize, QFont::Weight weight, const QColor& colour,
                 QWidget* parent) {
    QLabel* label = makePlainLabel(text, pixelSize, FontSizeUnit::pixel, weight, colour, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}
} // namespace

PaneEmptyState::PaneEmptyState(const QString& systemImage, const QString& title,
                               const std::optional<QString>& subtitle, QWidget* parent)
    : QWidget(parent)
    , m_systemImage(systemImage) {
    // Without auto-fill, the palette's Window colour is never painted, and the pane would show
    // whatever lies beneath it.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::chatBg());
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(CommonStyle::kEmptySpacing);
    layout->addStretch(1);
    m_symbol = new QLabel(this);
    m_symbol->setTextFormat(Qt::PlainText);
    m_symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_symbol);
    m_title =
        makeText(title, CommonStyle::kEmptyTitleSize, QFont::Medium, Theme::textSecondary(), this);
    layout->addWidget(m_title);
    // A missing subtitle leaves m_subtitle null, which subtitle() reads as no subtitle.
    if (subtitle) {
        m_subtitle = makeText(*subtitle, CommonStyle::kEmptySubtitleSize, QFont::Normal,
                              Theme::textTertiary(), this);
        layout->addWidget(m_subtitle);
    }
    layout->addStretch(1);
    paintSymbol();
}

QString PaneEmptyState::title() const {
    return m_title->text();
}

std::optional<QString> PaneEmptyState::subtitle() const {
    if (!m_subtitle) return std::nullopt;
    return m_subtitle->text();
}

// Drawn at the widget's device pixel ratio, so the symbol is rendered for the screen's pixel
// density.
void PaneEmptyState::paintSymbol() {
    m_symbol->setPixmap(SymbolIcon::pixmap(m_systemImage, CommonStyle::kEmptySymbolSize,
                                           Theme::textTertiary(), devicePixelRatioF()));
}

} // namespace kivo
