// How closely the frame pacer keeps 60 frames per second on this machine's
// monotonic clock: a run of paced frames with a little work in each, and the
// figures: the rate, how late each frame woke after its deadline, and the
// restarts after stalls. Prints figures; it judges nothing.
//   kestrel-pacing-bench [FRAMES] [WORK_MICROSECONDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/common/frame_pacer.h"

namespace {

// Busy work standing in for a frame's step, compose and upload.
void Work(const PacerClock& clock, int64_t nanoseconds) {
    const int64_t until = clock.now(clock.context) + nanoseconds;
    while (clock.now(clock.context) < until) {
    }
}

double Millis(int64_t nanoseconds) {
    return double(nanoseconds) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int64_t frames = argc > 1 ? std::atoll(argv[1]) : 600;
    const int64_t workNs = (argc > 2 ? std::atoll(argv[2]) : 3000) * 1000;
    if (frames < 1 || workNs < 0) {
        std::fprintf(stderr, "usage: kestrel-pacing-bench [FRAMES] [WORK_MICROSECONDS]\n");
        return 2;
    }
    const PacerClock clock = MonotonicClock();
    FramePacer pacer;
    StartPacer(pacer, clock);
    const int64_t begin = pacer.start;
    std::vector<int64_t> late;
    late.reserve(size_t(frames));
    for (int64_t i = 0; i < frames; ++i) {
        Work(clock, workNs);
        PaceFrame(pacer);
        // After PaceFrame the pacer's frame counter names the deadline it
        // slept until.
        late.push_back(clock.now(clock.context) - PacerDeadline(pacer.start, pacer.frame));
    }
    const int64_t elapsed = clock.now(clock.context) - begin;
    std::sort(late.begin(), late.end());
    const auto at = [&](double q) { return late[size_t(q * double(late.size() - 1))]; };
    std::printf(
        "pacing: %lld frames with %.1f ms of work each in %.4f s: %.3f frames per "
        "second (60 wanted), %lld restarts after a stall\n",
        static_cast<long long>(frames), Millis(workNs), double(elapsed) / 1e9,
        double(frames) * 1e9 / double(elapsed), static_cast<long long>(pacer.stalls));
    std::printf(
        "pacing: woke after the deadline by %.3f ms (median), %.3f ms (99th "
        "percentile), %.3f ms (worst)\n",
        Millis(at(0.5)), Millis(at(0.99)), Millis(late.back()));
    return 0;
}
