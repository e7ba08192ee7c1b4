#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

namespace kivo {

// Edits a friend's remark. The text belongs to the presenter: every edit is
// handed back through draftEdited, and "保存" passes the trimmed text to
// onSave (an empty one too) and closes. Return in the field does nothing.
class RemarkEditorSheet : public QDialog {
    Q_OBJECT
public:
    RemarkEditorSheet(const QString& name, const QString& draft,
                      std::function<void(const QString&)> onSave, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void draftEdited(const QString& text);

private:
    void save();

    std::function<void(const QString&)> m_onSave;
    QLineEdit* m_field = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    bool m_saved = false;
};

} // namespace kivo
