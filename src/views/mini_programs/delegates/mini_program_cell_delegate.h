#pragma once

#include <QFont>
#include <QHash>
#include <QStringList>
#include <QStyledItemDelegate>

namespace kivo {

class RemotePictureLoader;

// What a cell paints besides its row: which program is being opened (its
// cell shows a spinner, every cell is disabled) and where icons come from.
struct MiniProgramCellContext {
    QString openingId;
    qreal spinnerAngle = 0;
    RemotePictureLoader* pictures = nullptr;
};

// Paints one mini program of the icon grid: a rounded icon (the program's
// picture, else the placeholder symbol) over its name in at most two
// centred lines.
class MiniProgramCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MiniProgramCellDelegate(QObject* parent = nullptr);

    void setContext(const MiniProgramCellContext& context) { m_context = context; }
    const MiniProgramCellContext& context() const { return m_context; }

    // The cell's height: the icon, the gap and two lines of the name.
    int cellHeight() const;
    // The name's lines within the name width, the second one elided.
    QStringList nameLines(const QString& name) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintIcon(QPainter* painter, const QRectF& box, const QModelIndex& index) const;
    static void paintSpinner(QPainter* painter, const QRectF& box, qreal angle);

    MiniProgramCellContext m_context;
    QFont m_nameFont;
    mutable QHash<QString, QStringList> m_lines;
};

} // namespace kivo
