/* Loaded with LD_PRELOAD into the game or into kestrel-present-floor by
 * tools/present-bench.sh: notes the CLOCK_MONOTONIC time of every frame
 * handed to the display, whether through a renderer (SDL_RenderPresent) or
 * through the window's own pixels (SDL_UpdateWindowSurface and
 * SDL_UpdateWindowSurfaceRects), in the file named by KESTREL_PRESENT_LOG.
 * The file is shared memory, read while the program runs: a 64-bit count,
 * then one 64-bit time in nanoseconds per frame, the first PROBE_FRAMES of
 * them. Both programs are timed by the same hook. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Window SDL_Window;
typedef struct SDL_Rect SDL_Rect;

enum { PROBE_FRAMES = 1 << 17 };

static volatile int64_t* probeLog;
static int probeOpened;

static void Note(void) {
    if (!probeOpened) {
        probeOpened = 1;
        const char* path = getenv("KESTREL_PRESENT_LOG");
        int file = path != NULL ? open(path, O_RDWR | O_CREAT | O_TRUNC, 0644) : -1;
        const size_t bytes = (1 + (size_t)PROBE_FRAMES) * sizeof(int64_t);
        if (file >= 0 && ftruncate(file, (off_t)bytes) == 0) {
            void* memory = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
            probeLog = memory != MAP_FAILED ? (volatile int64_t*)memory : NULL;
        }
        if (file >= 0) {
            close(file);
        }
    }
    if (probeLog == NULL) {
        return;
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t count = probeLog[0];
    if (count < PROBE_FRAMES) {
        probeLog[1 + count] = (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
        __atomic_store_n(&probeLog[0], count + 1, __ATOMIC_RELEASE);
    }
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*next)(SDL_Renderer*);
    if (next == NULL) {
        next = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    }
    next(renderer);
    Note();
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static int (*next)(SDL_Window*);
    if (next == NULL) {
        next = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    }
    const int result = next(window);
    Note();
    return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    static int (*next)(SDL_Window*, const SDL_Rect*, int);
    if (next == NULL) {
        next = (int (*)(SDL_Window*, const SDL_Rect*, int))dlsym(RTLD_NEXT,
                                                                 "SDL_UpdateWindowSurfaceRects");
    }
    const int result = next(window, rects, count);
    Note();
    return result;
}
