// Text from the user, made safe for the one-line messages the tools write.
#pragma once

#include <string>

// A text made safe for a one-line message on a terminal: control bytes (NUL
// included) and DEL as \xNN, everything else as is.
std::string Printable(const std::string& text);
