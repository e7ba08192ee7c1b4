#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace kivo {

class BusySpinner;
class MiniProgramGridView;
class MiniProgramsStore;
class MiniRuntimeSheet;
class RemotePictureLoader;
class WebViews;

// The mini-program tab: a header with the title, a spinner while the list
// loads and a refresh button; below it the recently used programs and all
// programs as icon grids, or the empty state. A cell opens its program
// through the store; while the store has a run, its window (the runtime
// sheet) is shown over the main window. Each time the tab is shown it
// reloads both lists.
class MiniProgramsView : public QWidget {
    Q_OBJECT
public:
    // web: the web engine's views, in which the programs run; null: none.
    MiniProgramsView(MiniProgramsStore& store, RemotePictureLoader* pictures, WebViews* web,
                     QWidget* parent = nullptr);
    ~MiniProgramsView() override;

    MiniProgramGridView* recentGrid() const { return m_recentGrid; }
    MiniProgramGridView* allGrid() const { return m_allGrid; }
    QWidget* recentSection() const { return m_recentSection; }
    QWidget* allSection() const { return m_allSection; }
    QWidget* emptyState() const { return m_empty; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QToolButton* refreshButton() const { return m_refresh; }
    BusySpinner* spinner() const { return m_spinner; }
    MiniRuntimeSheet* runtimeSheet() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeSection(const QString& title, MiniProgramGridView*& grid, QWidget* parent);
    void updateContent();
    void updateRuntime();

    MiniProgramsStore& m_store;
    WebViews* m_web = nullptr;
    RemotePictureLoader* m_pictures = nullptr;
    BusySpinner* m_spinner = nullptr;
    QToolButton* m_refresh = nullptr;
    QStackedWidget* m_stack = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_recentSection = nullptr;
    QWidget* m_allSection = nullptr;
    MiniProgramGridView* m_recentGrid = nullptr;
    MiniProgramGridView* m_allGrid = nullptr;
    QWidget* m_empty = nullptr;
    QPointer<MiniRuntimeSheet> m_sheet;
};

} // namespace kivo
