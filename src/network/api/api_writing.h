#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace kivo::APIService {

// A text from the server's writing assistant, trimmed. At most the first
// three image URLs are sent. Throws the server error "AI 未返回内容" when the
// answer holds no text.
QCoro::Task<QString> assistantMomentsReply(QString instruction, QString theme,
                                           QStringList imageUrls, QString myName,
                                           QString aiHistory);

} // namespace kivo::APIService
