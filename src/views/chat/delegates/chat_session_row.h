#pragma once

#include "services/store/lists/session_list_model.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QUrl>

#include <optional>

class QPainter;

namespace kivo {

// One chat of the session list as it is painted: the avatar with its unread
// badge, the name and time on the first line, the pin and mute marks and the
// preview on the second. The texts and places are computed once per row and
// width (ChatSessionRow::layout) and painted from there.
struct ChatSessionRowLayout {
    int width = 0;
    QDate day; // the day the time text was made on
    QString name;
    QString time;
    QString preview;
    std::optional<QString> badge;
    bool pinned = false;
    bool muted = false;
    QUrl avatarUrl; // empty: no picture
    QRect avatar;
    QRect badgeRect;
    QPoint nameAt; // baselines
    QPoint timeAt;
    QRect pinRect;
    QRect muteRect;
    QPoint previewAt;
};

namespace ChatSessionRow {

// The badge over the avatar: the count below 100, "99+" from there, nothing
// for a count that is absent, zero or negative. Muted chats show it too.
std::optional<QString> badgeText(const std::optional<qint64>& unread);
// The row's time: the abbreviated chat time of `sendtime`, empty when it
// cannot be read.
QString timeText(const std::optional<QString>& sendtime, const QDateTime& now);

int height();
const QFont& nameFont();
const QFont& timeFont();
const QFont& previewFont();
const QFont& badgeFont();

ChatSessionRowLayout layout(const SessionRow& row, int width, const QDateTime& now);

// Paints a laid-out row at the painter's origin. `avatar` is null while the
// picture is not at hand (the grey person placeholder shows).
void paint(QPainter& painter, const ChatSessionRowLayout& layout, const QImage& avatar,
           qreal devicePixelRatio);

} // namespace ChatSessionRow

} // namespace kivo
