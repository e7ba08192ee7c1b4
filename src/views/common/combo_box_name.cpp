#include "views/common/combo_box_name.h"

#include <QComboBox>
#include <QLabel>

namespace kivo {

void nameComboBox(QComboBox& combo, QLabel* label) {
    if (!label) {
        // Outside any layout and never shown: it only names the box.
        label = new QLabel(combo.accessibleName(), combo.parentWidget());
        label->setObjectName(QStringLiteral("comboBoxName"));
        label->hide();
    }
    label->setBuddy(&combo);
}

} // namespace kivo
