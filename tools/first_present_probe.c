/* Loaded with LD_PRELOAD into the game or into kestrel-first-frame-floor by
 * tools/first-frame.sh: at the first frame handed to the display, through
 * a renderer (SDL_RenderPresent) or through the window's own pixels
 * (SDL_UpdateWindowSurface, SDL_UpdateWindowSurfaceRects), it lets that
 * happen, writes the wall-clock time in nanoseconds to the file named by
 * KESTREL_FIRST_PRESENT_FILE and ends the process. Both programs are timed
 * by the same hook, so neither gets its own clock. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Window SDL_Window;
typedef struct SDL_Rect SDL_Rect;

static void Presented(void) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char* path = getenv("KESTREL_FIRST_PRESENT_FILE");
    FILE* file = path != NULL ? fopen(path, "w") : NULL;
    if (file != NULL) {
        fprintf(file, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
        fclose(file);
    }
    _exit(0);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    void (*present)(SDL_Renderer*) = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (present != NULL) {
        present(renderer);
    }
    Presented();
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    int (*update)(SDL_Window*) = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    if (update != NULL) {
        update(window);
    }
    Presented();
    return 0;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    int (*update)(SDL_Window*, const SDL_Rect*, int) = (int (*)(
        SDL_Window*, const SDL_Rect*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    if (update != NULL) {
        update(window, rects, count);
    }
    Presented();
    return 0;
}
