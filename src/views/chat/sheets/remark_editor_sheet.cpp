/*
 * A dialog for setting a remark: it shows the current name, a field holding the draft, and cancel
 * and save buttons. Each user edit is reported through draftEdited, while save hands the trimmed
 * text to the onSave callback at most once and then accepts. Return and Enter do nothing here,
 * because the field's filter swallows them and neither button can become the default.
 */
#include "views/chat/sheets/remark_editor_sheet.h"

#include "views/chat/sheets/chat_info_style.h"
#include "views/common/plain_label.h"
#include "views/common/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Swallows Return and Enter in the field, so that neither saves nor closes.
class RemarkReturnFilter : public QObject {
public:
    using QObject::QObject;
    // Returning true consumes the key press before the line edit sees it, so it neither reaches
    // the field's own handling nor passes on to the dialog; every other event goes through
    // unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

RemarkEditorSheet::RemarkEditorSheet(const QString& name, const QString& draft,
                                     std::function<void(const QString&)> onSave, QWidget* parent)
    : QDialog(parent)
    , m_onSave(std::move(onSave)) {
    using namespace ChatInfoStyle;
    setWindowTitle(QStringLiteral("设置备注"));
    setFixedWidth(kRemarkWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kRemarkPadding, kRemarkPadding, kRemarkPadding, kRemarkPadding);
    column->setSpacing(kRemarkSpacing);
    column->addWidget(makePlainLabel(QStringLiteral("设置备注"), kSheetTitleSize,
                                     FontSizeUnit::pixel, QFont::DemiBold, Theme::text(), this));
    column->addWidget(makePlainLabel(QStringLiteral("当前：") + name, kRemarkCurrentSize,
                                     FontSizeUnit::pixel, QFont::Normal, Theme::textSecondary(),
                                     this));
    m_field = new QLineEdit(draft, this);
    m_field->setPlaceholderText(QStringLiteral("备注名"));
    m_field->setAccessibleName(QStringLiteral("备注名"));
    // The filter is parented to the field, so it is deleted along with it.
    m_field->installEventFilter(new RemarkReturnFilter(m_field));
    column->addWidget(m_field);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; "
                                         "border-radius: 5px; padding: 4px 12px; }")
                              .arg(Theme::primary().name()));
    // No default button: Return in the dialog presses nothing.
    for (QPushButton* button : {m_cancel, m_save}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);

    // textEdited fires only for the user's edits, not for the draft set in the constructor, so the
    // starting text is not echoed back as an edit.
    connect(m_field, &QLineEdit::textEdited, this, &RemarkEditorSheet::draftEdited);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &RemarkEditorSheet::save);
}

void RemarkEditorSheet::save() {
    // The flag makes a second click after the first save a no-op, so the callback runs at most
    // once and accept is not repeated.
    if (m_saved) return;
    m_saved = true;
    // The presenter's text keeps what was typed; only the saved value is
    // trimmed.
    if (m_onSave) m_onSave(m_field->text().trimmed());
    accept();
}

} // namespace kivo
