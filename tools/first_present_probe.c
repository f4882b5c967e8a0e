/* Loaded with LD_PRELOAD into the game or into kestrel-first-frame-floor by
 * tools/first-frame.sh: at the first SDL_RenderPresent it lets the present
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

void SDL_RenderPresent(SDL_Renderer* renderer) {
    void (*present)(SDL_Renderer*) = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (present != NULL) {
        present(renderer);
    }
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
