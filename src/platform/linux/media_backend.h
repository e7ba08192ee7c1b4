#pragma once

namespace kivo::MediaBackend {

// Readies the media framework before its first use in the process: the
// system's AAC encoder is unranked, so the recorder would not offer AAC
// without this. A user's own ranking of that encoder is left alone.
void prepare();

} // namespace kivo::MediaBackend
