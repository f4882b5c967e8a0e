// Whether a renderer's name is that of a rasteriser that runs on the
// processor: for the backends' choice of the window's own pixels over an
// accelerated renderer that would not be accelerated.
#pragma once

// True when an OpenGL renderer string (GL_RENDERER) or a display adapter's
// description names one: Mesa's llvmpipe (also under zink on lavapipe),
// softpipe and swrast, Mesa's Xlib driver, Windows' GDI OpenGL and its
// basic display and render drivers.
bool NamesSoftwareRasteriser(const char* name);
