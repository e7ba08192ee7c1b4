#pragma once

#include "models/chat/at_group_user.h"

#include <QList>
#include <QWidget>

class QListView;
class QPushButton;

namespace kivo {

class AtCandidateListModel;

// The @ picker: a header with "关闭" over a list of at most 160 points with
// the everyone row on top and the candidates below. It reports the pick
// and the close; the banners act on them.
class AtPickerBar : public QWidget {
    Q_OBJECT
public:
    explicit AtPickerBar(QWidget* parent = nullptr);

    void setCandidates(const QList<AtGroupUser>& rows);
    QListView* list() const { return m_list; }
    QPushButton* closeButton() const { return m_close; }
    AtCandidateListModel* model() const { return m_model; }

Q_SIGNALS:
    void picked(const kivo::AtGroupUser& user);
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitHeight();

    QListView* m_list = nullptr;
    QPushButton* m_close = nullptr;
    AtCandidateListModel* m_model = nullptr;
};

} // namespace kivo
