#include "lib/files/printable.h"

#include <cstdint>

namespace {

// Characters that show nothing of themselves on a terminal, or move or
// turn the text around them: C1 controls, zero-width and direction marks,
// line and paragraph separators, the byte-order mark.
bool Invisible(uint32_t code) {
    return code <= 0x9F || (code >= 0x200B && code <= 0x200F) ||
           (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x206F) ||
           code == 0xFEFF;
}

// The length of the whole UTF-8 character at text[at] and its code; 0 when
// the bytes there are not one (cut short, overlong, a surrogate, too big).
size_t Utf8Character(const std::string& text, size_t at, uint32_t& code) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code = code << 6 | (next & 0x3Fu);
    }
    const uint32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace

std::string Printable(const std::string& text) {
    static const char HEX[] = "0123456789abcdef";
    std::string out;
    auto escape = [&out](char c) {
        const unsigned char byte = static_cast<unsigned char>(c);
        out += "\\x";
        out += HEX[byte >> 4];
        out += HEX[byte & 15];
    };
    for (size_t i = 0; i < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F) {
                escape(text[i]);
            } else {
                out += text[i];
            }
            ++i;
            continue;
        }
        uint32_t code = 0;
        const size_t length = Utf8Character(text, i, code);
        if (length == 0) {
            escape(text[i]);  // a byte of no whole character
            ++i;
            continue;
        }
        for (size_t k = 0; k < length; ++k) {
            if (Invisible(code)) {
                escape(text[i + k]);
            } else {
                out += text[i + k];
            }
        }
        i += length;
    }
    return out;
}
