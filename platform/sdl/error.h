// The SDL backend's one-line reasons. Included only by platform/sdl/*.cpp.
#pragma once

#include <string>

// *error, where asked for, becomes what failed and SDL's reason.
void SetError(std::string* error, const std::string& what);
