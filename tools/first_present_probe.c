/* Loaded with LD_PRELOAD into the game or into kestrel-first-frame-floor by
 * tools/first-frame.sh: at the first frame handed to the display, through
 * a renderer (SDL_RenderPresent) or through the window's own pixels
 * (SDL_UpdateWindowSurface, SDL_UpdateWindowSurfaceRects), it lets that
 * happen, writes the wall-clock time in nanoseconds to the file named by
 * KESTREL_FIRST_PRESENT_FILE and ends the process. Both programs are timed
 * by the same hook, so neither gets its own clock.
 *
 * With KESTREL_PRESENT_RECTS_FILE set instead, it ends nothing: it writes
 * the rectangles each present through the window's own pixels hands the
 * display, one present a line ("x y w h" for each, "none" for none; "whole"
 * for the whole window or a renderer's present), for the first
 * PRESENTS_LOGGED presents. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Window SDL_Window;
typedef struct SDL_Rect {
    int x, y, w, h;
} SDL_Rect;

enum { PRESENTS_LOGGED = 600 };

/* Appends one present's rectangles to KESTREL_PRESENT_RECTS_FILE; false
 * when that is not set, and the present is to be timed instead. */
static int LogRects(const SDL_Rect* rects, int count) {
    static int logged = 0;
    const char* path = getenv("KESTREL_PRESENT_RECTS_FILE");
    if (path == NULL) {
        return 0;
    }
    if (logged++ >= PRESENTS_LOGGED) {
        return 1;
    }
    FILE* file = fopen(path, "a");
    if (file == NULL) {
        return 1;
    }
    if (rects == NULL) {
        fputs(count < 0 ? "whole" : "none", file);
    }
    for (int i = 0; rects != NULL && i < count; ++i) {
        fprintf(file, "%s%d %d %d %d", i > 0 ? " " : "", rects[i].x, rects[i].y, rects[i].w,
                rects[i].h);
    }
    fputc('\n', file);
    fclose(file);
    return 1;
}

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
    if (LogRects(NULL, -1)) {
        return;
    }
    Presented();
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    int (*update)(SDL_Window*) = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    const int result = update != NULL ? update(window) : -1;
    if (LogRects(NULL, -1)) {
        return result;
    }
    Presented();
    return 0;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    int (*update)(SDL_Window*, const SDL_Rect*, int) = (int (*)(
        SDL_Window*, const SDL_Rect*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    const int result = update != NULL ? update(window, rects, count) : -1;
    if (LogRects(count > 0 ? rects : NULL, count)) {
        return result;
    }
    Presented();
    return 0;
}
