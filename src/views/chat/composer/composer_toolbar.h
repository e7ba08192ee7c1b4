#pragma once

#include <QColor>
#include <QMap>
#include <QString>
#include <QWidget>

class QToolButton;

namespace kivo {

class AppState;
class MessagePaneState;
class PaneSheetOpener;
class SpeechInputHelper;

// The composer's row of tools: each button either flips a flag of the
// store or the pane, or asks the pane's presenter for a sheet or importer. Speech input is the
// composer's own operation: the row asks for it with speechRequested.
class ComposerToolbar : public QWidget {
    Q_OBJECT
public:
    // The buttons, in the row's order; transfer and relay share a place.
    enum class Tool {
        emoji,
        screenshot,
        image,
        file,
        location,
        redPacket,
        transfer,
        relay,
        burn,
        multiSelect,
        mergeForward,
        collect,
        speech,
        voiceMode,
    };

    ComposerToolbar(AppState& store, MessagePaneState& pane, PaneSheetOpener& sheets,
                    SpeechInputHelper& speech, QWidget* parent = nullptr);

    QToolButton* button(Tool tool) const { return m_buttons.value(tool); }
    // The colour the tool's symbol is drawn in now.
    QColor symbolColour(Tool tool) const { return m_colours.value(tool); }
    QString symbolName(Tool tool) const { return m_symbols.value(tool); }

Q_SIGNALS:
    void speechRequested();

private:
    QToolButton* addSymbolButton(Tool tool, const QString& tooltip);
    void setSymbol(Tool tool, const QString& name, const QColor& colour);
    void trigger(Tool tool);
    void refresh();

    AppState& m_store;
    MessagePaneState& m_pane;
    PaneSheetOpener& m_sheets;
    SpeechInputHelper& m_speech;
    QMap<Tool, QToolButton*> m_buttons;
    QMap<Tool, QColor> m_colours;
    QMap<Tool, QString> m_symbols;
};

} // namespace kivo
