// Which way the SDL backend shows its pictures: through a renderer where a
// GPU draws for it, straight into the window's own pixels where drawing
// would be done on the processor anyway (a software rasteriser: no GPU, a
// virtual machine, a remote desktop, Xvfb).
#include "platform/sdl/present_way.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common/software_rasteriser.h"

namespace {

constexpr uint32_t GL_RENDERER_NAME = 0x1F01;  // glGetString's GL_RENDERER

}  // namespace

bool PresentWayAsked(PresentWay* way, std::string* error) {
    const char* asked = std::getenv("KESTREL_PRESENT");
    if (asked == nullptr || asked[0] == '\0') {
        *way = PresentWay::Automatic;
    } else if (std::strcmp(asked, "renderer") == 0) {
        *way = PresentWay::Renderer;
    } else if (std::strcmp(asked, "surface") == 0) {
        *way = PresentWay::Surface;
    } else {
        if (error != nullptr) {
            *error = std::string("KESTREL_PRESENT is \"") + asked +
                     "\"; it may be \"renderer\", \"surface\" or unset";
        }
        return false;
    }
    return true;
}

bool X11OffersNoGpu(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    // OpenGL reaches a GPU through the server's DRI3 or DRI2, or NVIDIA's
    // own NV-GLX. Without any of them Mesa can only rasterise in software.
    Display* display = info.info.x11.display;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0;
        int event = 0;
        int firstError = 0;
        if (XQueryExtension(display, extension, &opcode, &event, &firstError)) {
            return false;
        }
    }
    return true;
}

bool RendererRunsInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0) {
        return false;
    }
    if (std::strcmp(info.name, "software") == 0) {
        return true;
    }
    if (std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    // The renderer's context is the current one.
    using GetString = const unsigned char* (*)(uint32_t);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    return getString != nullptr &&
           NamesSoftwareRasteriser(reinterpret_cast<const char*>(getString(GL_RENDERER_NAME)));
}
