#pragma once

namespace kivo {

// Whether an API path is sent with the ".zorq_x" suffix. Each operation makes
// its own choice; the suffix fallback tries zorq first, then none.
enum class PathSuffix {
    none, // the bare path
    zorq, // the path + ".zorq_x", unless it already ends in ".zorq_x" or ".admin_x"
};

} // namespace kivo
