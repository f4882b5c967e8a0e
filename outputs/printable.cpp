/*
 * Escapes byte by byte, so a newline becomes the four characters \x0a.
 */
#include "outputs/printable.h"

std::string Printable(const std::string& text) {
    static const char HEX[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        // Unsigned, or bytes from 0x80 up would be negative and escaped.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += HEX[byte >> 4];
            out += HEX[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}
