#pragma once

class QComboBox;
class QLabel;

namespace kivo {

// Qt on Linux reads a combo box to a screen reader by its current choice,
// whatever its accessible name, and names it by the label that has it as
// its buddy. Names `combo` by `label`, a label beside it under the same
// parent; without one, by a hidden label of its own that holds the combo
// box's accessible name.
void nameComboBox(QComboBox& combo, QLabel* label = nullptr);

} // namespace kivo
