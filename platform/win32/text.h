// UTF-8 inside the program, UTF-16 at the Windows calls.
#pragma once

#include <string>

std::wstring WidenText(const std::string& text);
std::string NarrowText(const std::wstring& text);
