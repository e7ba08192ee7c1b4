/*
 * Builds a dialog for the children of one menu button: a header with the parent's name and a close
 * button, then one left-aligned text button per child, each followed by a divider, and a closing
 * stretch that keeps the entries at the top. Clicking an entry accepts the dialog and then hands
 * that child to the callback. The close button rejects it.
 */
#include "views/official_account/sheets/mp_submenu_sheet.h"

#include "views/common/theme.h"
#include "views/official_account/official_account_style.h"
#include "views/official_account/official_account_widgets.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace W = OfficialAccountWidgets;

MpSubmenuSheet::MpSubmenuSheet(const MpMenuButton& parentButton,
                               std::function<void(const MpMenuButton&)> onChoose, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(parentButton.name);
    setMinimumSize(OfficialAccountStyle::Session::kSubmenuMinW,
                   OfficialAccountStyle::Session::kSubmenuMinH);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    const W::SheetHeader header = W::sheetHeader(parentButton.name, this);
    m_close = header.close;
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    root->addWidget(header.row);
    root->addWidget(W::divider(this));
    // An empty children list leaves only the header, its divider and the stretch, with no entries.
    for (const MpMenuButton& child : parentButton.children) {
        auto* entry = W::textButton(child.name, OfficialAccountStyle::Text::kBody, QFont::Normal,
                                    Theme::text(), this);
        // The style sheet removes the border and left-aligns the text, with kMarginV as vertical
        // and kMargin as horizontal padding.
        entry->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; "
                                            "padding: %1px %2px; color: %3; }")
                                 .arg(OfficialAccountStyle::Text::kMarginV)
                                 .arg(OfficialAccountStyle::Text::kMargin)
                                 .arg(Theme::text().name()));
        // The child is captured by value, so each entry keeps its own copy after the loop ends. A
        // null onChoose only closes the sheet.
        connect(entry, &QPushButton::clicked, this, [this, child, onChoose] {
            // The sheet goes first; the click is sent after.
            accept();
            if (onChoose) onChoose(child);
        });
        m_entries.append(entry);
        root->addWidget(entry);
        root->addWidget(W::divider(this));
    }
    root->addStretch(1);
}

} // namespace kivo
