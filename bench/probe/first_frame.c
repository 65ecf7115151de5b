/* Loaded with LD_PRELOAD into `scripts/run`: when the client's window shows its first frame
 * (the first SDL_UpdateWindowSurface), writes the time (CLOCK_REALTIME, seconds) to the file
 * named by $TOLVANE_FIRST_FRAME_FILE and ends the process. Processes that never call it
 * (the shell, dpkg-query, cmake, ninja) are left alone. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;

int SDL_UpdateWindowSurface(SDL_Window* window) {
    int (*real)(SDL_Window*) = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    int status = real ? real(window) : -1;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char* path = getenv("TOLVANE_FIRST_FRAME_FILE");
    if (path) {
        FILE* out = fopen(path, "w");
        if (out) {
            fprintf(out, "%ld.%09ld\n", (long)now.tv_sec, now.tv_nsec);
            fclose(out);
        }
    }
    _exit(0);
    return status;
}
