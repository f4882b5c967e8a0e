/* The floor for the game's start-up time: the least an SDL2 program does to
 * show one frame the way the game shows its frames. It opens a borderless
 * full-screen window, makes a renderer with vsync and one 640 by 480
 * streaming texture, uploads a black frame, draws it and presents it, then
 * keeps presenting until it is stopped (tools/first-frame.sh stops both it
 * and the game at their first present).
 *
 * With the argument "cover" the window is not made full screen but placed
 * over the display's bounds, as the game does when no window manager runs:
 * there a full-screen request only makes SDL wait for a window manager that
 * never answers. */
#include <SDL.h>
#include <stdint.h>
#include <string.h>

int main(int argc, char** argv) {
    static uint32_t pixels[640 * 480];
    const int cover = argc > 1 && strcmp(argv[1], "cover") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        SDL_Log("SDL_Init: %s", SDL_GetError());
        return 1;
    }
    SDL_Rect bounds = {0, 0, 512, 448};
    if (cover) {
        SDL_GetDisplayBounds(0, &bounds);
    }
    SDL_Window* window =
        cover ? SDL_CreateWindow("", bounds.x, bounds.y, bounds.w, bounds.h, SDL_WINDOW_BORDERLESS)
              : SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 512, 448,
                                 SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (window == NULL) {
        SDL_Log("SDL_CreateWindow: %s", SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == NULL) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == NULL) {
        SDL_Log("SDL_CreateRenderer: %s", SDL_GetError());
        return 1;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, 640, 480);
    if (texture == NULL) {
        SDL_Log("SDL_CreateTexture: %s", SDL_GetError());
        return 1;
    }
    memset(pixels, 0, sizeof pixels);
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                SDL_Quit();
                return 0;
            }
        }
        SDL_UpdateTexture(texture, NULL, pixels, 640 * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, NULL, NULL);
        SDL_RenderPresent(renderer);
    }
}
