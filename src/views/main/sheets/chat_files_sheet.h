#pragma once

#include "services/store/app_state.h"
#include "storage/app_cache.h"

#include <QDialog>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

class QListWidget;
class QPushButton;
class QStackedWidget;

namespace kivo {

class FileRevealer;
class SegmentedControl;

// The chat media and files kept on disk, newest first, filtered by kind:
// open one (a file that could run is shown in its folder instead), show it
// in the file manager, or delete it. The list is read afresh each time the
// sheet is shown and after each delete; it does not follow the disk.
class ChatFilesSheet : public QDialog {
    Q_OBJECT
public:
    enum class Filter { all, image, video, audio, file };

    // revealer shows files that could run instead of opening them.
    ChatFilesSheet(AppState& state, FileRevealer& revealer, QWidget* parent = nullptr);

    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);
    const QList<AppCache::MediaFileItem>& files() const { return m_files; }
    QList<AppCache::MediaFileItem> filtered() const;
    std::optional<QUrl> selection() const;

    // Reads the list again: promotes the open chat's media, then lists.
    void refresh();
    // The row actions, by the item's file URL.
    void openItem(const QUrl& url);
    void revealItem(const QUrl& url);
    void deleteItem(const QUrl& url);

    QListWidget* list() const { return m_list; }
    QPushButton* showFolderButton() const { return m_showFolder; }
    QPushButton* doneButton() const { return m_done; }
    SegmentedControl* picker() const { return m_picker; }
    bool showsEmptyState() const;
    // Ends each time a refresh has put its list on screen.
    bool refreshing() const { return m_refreshing > 0; }

    static QString kindSymbol(AppCache::MediaFileItem::Kind kind);
    static QString detailLine(const AppCache::MediaFileItem& item);

Q_SIGNALS:
    void refreshed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> reload(quint64 generation);
    void rebuildList();
    void showContextMenu(const QPoint& position);

    AppState& m_state;
    FileRevealer& m_revealer;
    QList<AppCache::MediaFileItem> m_files;
    Filter m_filter = Filter::all;
    quint64 m_generation = 0;
    int m_refreshing = 0;
    SegmentedControl* m_picker = nullptr;
    QStackedWidget* m_body = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_showFolder = nullptr;
    QPushButton* m_done = nullptr;
};

} // namespace kivo
