#pragma once

#include "services/mini_programs/mini_runtime_types.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QMessageBox;
class QWidget;

namespace kivo {

// The dialogs a mini program's page may ask for, over its window. All texts
// come from the page and are shown as plain text; every button is named by
// its text. Each dialog answers through `done` once and is returned so that
// the window can close it unanswered when the page goes.
namespace MiniRuntimeDialogs {

// A window-modal message box with a plain-text title line and message.
QMessageBox* makePlainMessageBox(QWidget* parent, const QString& title, const QString& message);

QWidget* showModal(QWidget* parent, const MiniBridgeHost::Modal& modal,
                   std::function<void(bool confirmed)> done);
// A menu of the items at `at` (global); nothing when it was dismissed.
QWidget* showActionSheet(QWidget* parent, const QStringList& items, const QPoint& at,
                         std::function<void(std::optional<int> index)> done);
QWidget* askClipboardRead(QWidget* parent, const QString& programName,
                          std::function<void(bool allowed)> done);

} // namespace MiniRuntimeDialogs

using MiniRuntimeDialogs::makePlainMessageBox;

} // namespace kivo
