/*
 * Builds the fixed-size frame that the settings sheets share, plus a helper for a sheet's bottom
 * action row. The constructor stacks three parts: a header with a bold title and a flat "完成"
 * button, a one-pixel divider, and a scroll area. The scroll area's column hosts m_content, which
 * subclasses fill through content(). "完成" and Escape (which QDialog routes to reject()) only emit
 * closeRequested. Whoever shows the sheet therefore decides when it goes away.
 */
#include "views/settings/sheet_chrome.h"

#include "views/common/theme.h"
#include "views/settings/settings_controls.h"
#include "views/settings/settings_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kivo {

using namespace SettingsStyle;

SheetChrome::SheetChrome(const QString& title, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setFixedSize(kSheetSize, kSheetSize);
    setAutoFillBackground(true);
    // The colours are set on the dialog's palette. Child widgets that inherit it, such as fields
    // painting their Base, then match the settings theme without their own styling.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::settingsContent());
    palette.setColor(QPalette::WindowText, Theme::settingsText());
    palette.setColor(QPalette::Base, Theme::settingsCard());
    palette.setColor(QPalette::Text, Theme::settingsText());
    setPalette(palette);

    // The root fill sits in a zero-margin outer layout, so its background reaches every edge of
    // the fixed-size dialog.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* root = new SettingsFill(Theme::settingsContent(), this);
    outer->addWidget(root);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new SettingsFill(Theme::settingsContent(), root);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(kSheetHeaderPad, kSheetHeaderPad, kSheetHeaderPad,
                                  kSheetHeaderPad);
    m_title = settingsLabel(title, kSheetTitleSize, false, header);
    QFont bold = m_title->font();
    bold.setWeight(QFont::DemiBold);
    m_title->setFont(bold);
    headerRow->addWidget(m_title);
    headerRow->addStretch(1);
    m_done = new QPushButton(QStringLiteral("完成"), header);
    m_done->setAccessibleName(m_done->text());
    m_done->setFlat(true);
    // If autoDefault were left on, QDialog could make this the default button, and pressing Enter
    // in a sheet's field would click "完成".
    m_done->setAutoDefault(false);
    m_done->setCursor(Qt::PointingHandCursor);
    m_done->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none;"
                                         " background: transparent; font-size: 13px; }")
                              .arg(Theme::primary().name()));
    headerRow->addWidget(m_done);
    layout->addWidget(header);
    auto* divider = new SettingsFill(Theme::settingsDivider(), root);
    divider->setFixedHeight(1);
    layout->addWidget(divider);

    auto* scroll = new QScrollArea(root);
    scroll->verticalScrollBar()->setAccessibleName(QStringLiteral("滚动条"));
    scroll->setFrameShape(QFrame::NoFrame);
    // With widgetResizable on, the column is stretched to the viewport width. With horizontal
    // scrolling off, sections must fit that width instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* column = new SettingsFill(Theme::settingsContent(), scroll);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(kSheetContentPad, kSheetContentPad, kSheetContentPad,
                                     kSheetContentPad);
    // The sections keep their own height; what is left stays below them.
    m_content = new QVBoxLayout;
    m_content->setSpacing(kSheetContentSpacing);
    columnLayout->addLayout(m_content);
    columnLayout->addStretch(1);
    scroll->setWidget(column);
    // Stretch 1 gives the scroll area all the height that the header and divider leave.
    layout->addWidget(scroll, 1);

    connect(m_done, &QPushButton::clicked, this, &SheetChrome::closeRequested);
}

QString SheetChrome::title() const {
    return m_title->text();
}

// QDialog calls reject() for Escape and for the window's close. Emitting here instead of calling
// the base keeps the dialog open until the presenter acts.
void SheetChrome::reject() {
    Q_EMIT closeRequested();
}

// The tip is reparented into the row. Word wrap plus stretch 1 let a long outcome text grow in
// height, while the button keeps its own width at the right.
QWidget* sheetActionRow(QLabel* tip, QWidget* button, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    tip->setParent(row);
    tip->setWordWrap(true);
    layout->addWidget(tip, 1);
    layout->addWidget(button);
    return row;
}

} // namespace kivo
