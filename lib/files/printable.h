// Text from the user, made safe for the one-line messages the tools write.
#pragma once

#include <string>

// A text made safe for a one-line message on a terminal: each byte as \xNN
// that is a control byte (NUL included) or DEL, of no whole UTF-8
// character, or of one that shows nothing of itself (a C1 control, a
// zero-width or direction mark, a line separator, the byte-order mark);
// everything else as is.
std::string Printable(const std::string& text);
