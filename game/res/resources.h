// Resources embedded in the executable, found by type and name.
#pragma once

#include <cstddef>
#include <cstdint>

struct ResourceData {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

constexpr const char* RESOURCE_BITMAP = "BITMAP";
constexpr const char* RESOURCE_WAVE = "WAVE";

// Finds an embedded resource; integer identifiers are written "#1". A missing
// resource gives data null and size 0.
ResourceData FindEmbeddedResource(const char* type, const char* name);
