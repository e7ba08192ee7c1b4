#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace kivo {

// The empty detail pane of a list-and-detail tab: a large symbol, a title
// and an optional subtitle, centred over the conversation background.
class PaneEmptyState : public QWidget {
    Q_OBJECT
public:
    PaneEmptyState(const QString& systemImage, const QString& title,
                   const std::optional<QString>& subtitle = std::nullopt,
                   QWidget* parent = nullptr);

    QString systemImage() const { return m_systemImage; }
    QString title() const;
    std::optional<QString> subtitle() const;

private:
    void paintSymbol();

    QString m_systemImage;
    QLabel* m_symbol = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
};

} // namespace kivo
