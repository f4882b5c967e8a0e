/* What showing a frame costs the plainest SDL2 program, for the present
 * benchmark (tools/present-bench.sh): a full-screen window, SDL's default
 * renderer with vsync, one 640 by 480 streaming texture that is uploaded
 * every frame (its contents change a little each time) and drawn scaled to
 * the whole output, 60 frames a second. Where presenting does not wait for
 * the display, absolute deadlines on CLOCK_MONOTONIC keep the pace. Runs
 * until it is told to quit (SIGTERM or SIGINT become SDL's quit event). */
#define _POSIX_C_SOURCE 200809L
#include <SDL.h>
#include <stdint.h>
#include <string.h>
#include <time.h>

enum { WIDTH = 640, HEIGHT = 480 };

static int64_t Now(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

static void SleepUntil(int64_t deadline) {
    struct timespec at = {(time_t)(deadline / 1000000000), (long)(deadline % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL) != 0) {
    }
}

int main(void) {
    static uint32_t pixels[WIDTH * HEIGHT];
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        SDL_Log("SDL_Init: %s", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("present-floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH,
                         HEIGHT, SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP);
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
                                             SDL_TEXTUREACCESS_STREAMING, WIDTH, HEIGHT);
    if (texture == NULL) {
        SDL_Log("SDL_CreateTexture: %s", SDL_GetError());
        return 1;
    }
    memset(pixels, 0, sizeof pixels);
    const int64_t start = Now();
    for (int64_t frame = 1;; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                SDL_Quit();
                return 0;
            }
        }
        /* A small square that moves, as a game's picture would change. */
        const int x = (int)(frame % (WIDTH - 16));
        for (int y = 0; y < 16; ++y) {
            memset(&pixels[(200 + y) * WIDTH], 0, WIDTH * sizeof(uint32_t));
            for (int i = 0; i < 16; ++i) {
                pixels[(200 + y) * WIDTH + x + i] = 0xFFFFFFFFu;
            }
        }
        SDL_UpdateTexture(texture, NULL, pixels, WIDTH * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, NULL, NULL);
        SDL_RenderPresent(renderer);
        const int64_t deadline = start + frame * 1000000000 / 60;
        if (Now() < deadline) {
            SleepUntil(deadline);
        }
    }
}
