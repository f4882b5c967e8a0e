// Runs a measurement in a child process, so that the peak memory it reports
// is that one measurement's: its figures come back through a pipe, plain
// bytes, and the child's most resident memory is added as peakKilobytes.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <type_traits>

template <typename Figures, typename Measure>
Figures InChild(Measure measure) {
    static_assert(std::is_trivially_copyable_v<Figures>);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return {};
    }
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const Figures f = measure();
        const ssize_t written = write(pipeEnds[1], &f, sizeof(f));
        _exit(written == ssize_t(sizeof(f)) ? 0 : 1);
    }
    close(pipeEnds[1]);
    Figures f;
    const bool got = child > 0 && read(pipeEnds[0], &f, sizeof(f)) == ssize_t(sizeof(f));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage = {};
    if (child > 0) {
        wait4(child, &status, 0, &usage);
    }
    if (!got) {
        return {};
    }
    f.peakKilobytes = usage.ru_maxrss;
    return f;
}
