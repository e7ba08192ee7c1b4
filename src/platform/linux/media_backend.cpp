/*
 * Adds a rank for the AAC encoder to GStreamer's feature-rank environment variable, once per
 * process.
 */
#include "platform/linux/media_backend.h"

#include <QByteArray>
#include <QtGlobal>

namespace kivo::MediaBackend {

void prepare() {
    // The static initialiser runs once, so repeated calls do nothing. An existing "x:PRIMARY"
    // becomes "x:PRIMARY,avenc_aac:MARGINAL".
    static const bool done = [] {
        constexpr const char* kVariable = "GST_PLUGIN_FEATURE_RANK";
        QByteArray ranks = qgetenv(kVariable);
        if (ranks.contains("avenc_aac")) return true;
        if (!ranks.isEmpty()) ranks.append(',');
        ranks.append("avenc_aac:MARGINAL");
        qputenv(kVariable, ranks);
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace kivo::MediaBackend
