# Precompiled Qt headers: one list, used by every library and test target.
set(KIVO_PCH_CORE
  <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QList>
  <QtCore/QHash> <QtCore/QMap> <QtCore/QVariant> <QtCore/QJsonValue>
  <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument>
  <QtCore/QDateTime> <QtCore/QUrl> <QtCore/QTimer> <QtCore/QPointer>
  <optional> <vector> <memory> <functional>)

function(kivo_pch target)
  if(NOT KIVO_NO_PCH)
    target_precompile_headers(${target} PRIVATE ${KIVO_PCH_CORE} ${ARGN})
  endif()
endfunction()
