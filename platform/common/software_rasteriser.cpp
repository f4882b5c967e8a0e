/*
 * Searches the given name for a fixed list of fragments, ignoring case, and stops at the first one
 * found.
 */
#include "platform/common/software_rasteriser.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

namespace {

bool ContainsIgnoringCase(const char* text, const char* part) {
    const size_t length = std::strlen(part);
    for (; *text != '\0'; ++text) {
        size_t i = 0;
        // Testing for the end of text keeps i inside a tail shorter than part: "swr" against
        // "swrast" stops at i = 3, short of length 6, so it is no match.
        while (i < length && text[i] != '\0' &&
               std::tolower(static_cast<unsigned char>(text[i])) ==
                   std::tolower(static_cast<unsigned char>(part[i]))) {
            ++i;
        }
        if (i == length) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool NamesSoftwareRasteriser(const char* name) {
    if (name == nullptr) {
        return false;
    }
    for (const char* software :
         {"llvmpipe", "softpipe", "software rasterizer", "swrast", "Mesa X11", "GDI Generic",
          "Basic Render Driver", "Basic Display Adapter"}) {
        if (ContainsIgnoringCase(name, software)) {
            return true;
        }
    }
    return false;
}
