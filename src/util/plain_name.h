#pragma once

#include <QString>
#include <QStringView>

// Names and file names from a server or a peer, made safe to show and to
// save: a name is one line, and it cannot reorder the text drawn after it.
namespace kivo {

// The explicit bidirectional formatting characters: embeddings, overrides,
// isolates and their pops, and the three directional marks.
bool isBidiControl(char32_t codePoint);

// The text without its bidirectional formatting characters.
QString withoutBidiControls(QStringView text);

// A name, or any other text from outside shown as one line (a preview, a
// title), as drawn: no bidirectional formatting character, so that
// "invoice\u202Efdp.exe" reads as written, and every run of what a font can
// only show as a box or a replacement character (line and paragraph breaks,
// tabs, the C0 and C1 controls, a surrogate without its pair, the
// noncharacters) shown as one space.
QString oneLineName(QStringView name);

} // namespace kivo
