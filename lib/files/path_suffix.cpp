/*
 * Tests whether a path ends in a suffix, ignoring the case of ASCII letters in the path.
 */
#include <cstring>

#include "lib/files/output_file.h"

// The suffix must be given in lower case, since only the path's letters are folded: "a.PNG"
// matches ".png".
bool HasSuffix(const std::string& path, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // A name that is nothing but the suffix does not count; ".png" alone gives false.
    if (PathBaseName(path).size() <= n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const char c = path[path.size() - n + i];
        const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        if (lower != suffix[i]) {
            return false;
        }
    }
    return true;
}
