// kestrel-sensitivity-bench: kestrel-route --sensitivity from the game's
// start over every tuning value (the whole search under the game's tuning,
// then one for each value one step up and one step down), on several
// thread counts, each run a child process of its own so that its peak
// memory is its own. The target: 2 minutes on 15 threads.
//
// KESTREL_BENCH_SENSITIVITY_THREADS lists the thread counts ("1,2,4,8,15";
// "15/3": 15 threads, three to a search, five searches at once); 4, 8 and
// the machine's threads unless set, since one thread takes some ten minutes.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/in_child.h"
#include "game/player/game.h"
#include "lib/tuning/tuning_file.h"
#include "programs/route/route_sensitivity.h"

namespace {

struct Figures {
    double ownSeconds = 0.0;  // the search under the game's tuning
    double seconds = 0.0;     // the searches of the steps
    int64_t searches = 0;
    int64_t changedRows = 0;     // steps that moved some tile
    double searchSeconds = 0.0;  // the steps' searches added up
    int64_t peakKilobytes = 0;
    bool ok = false;
};

Player StartOf(const Tuning& tuning) {
    Game game;
    game.tuning = &tuning;
    return game.player;
}

Figures Measure(int32_t threads, int32_t each) {
    using Clock = std::chrono::steady_clock;
    Figures f;
    const auto begin = Clock::now();
    RouteSearchOptions options;
    options.threads = threads;
    const RouteSearchResult own = SearchRoutes(options);
    const auto searched = Clock::now();
    std::vector<TuningStep> steps;
    std::string error;
    if (!own.error.empty() || !SensitivitySteps(DEFAULT_TUNING, {}, steps, error)) {
        return f;
    }
    const SensitivityReport report =
        Sensitivity(own, DEFAULT_TUNING, steps, StartOf, ROUTE_KEYS_PLAIN, threads, each);
    const auto done = Clock::now();
    f.ownSeconds = std::chrono::duration<double>(searched - begin).count();
    f.seconds = std::chrono::duration<double>(done - searched).count();
    f.searches = int64_t(report.rows.size());
    for (const SensitivityRow& row : report.rows) {
        const StandingSummary& s = row.standing;
        f.changedRows += s.reachable + s.unreachable + s.quicker + s.slower > 0;
        f.searchSeconds += row.seconds;
    }
    f.ok = report.error.empty();
    return f;
}

struct Run {
    int32_t threads, each;
};

// "15" runs 15 searches at once, one thread each; "15/3" runs 5 at once,
// three threads each.
std::vector<Run> Runs(int32_t most) {
    std::vector<Run> runs;
    const char* text = std::getenv("KESTREL_BENCH_SENSITIVITY_THREADS");
    std::istringstream list(text != nullptr ? text : "4,8," + std::to_string(most));
    for (std::string item; std::getline(list, item, ',');) {
        const size_t slash = item.find('/');
        const int32_t n = std::atoi(item.substr(0, slash).c_str());
        const int32_t each = slash == std::string::npos ? 1 : std::atoi(item.c_str() + slash + 1);
        if (n >= 1 && n <= most && each >= 1 && each <= n) {
            runs.push_back({n, each});
        }
    }
    return runs;
}

}  // namespace

int main() {
    const int32_t most = int32_t(std::max(1u, std::thread::hardware_concurrency()));
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf(
        "kestrel-route --sensitivity from the game's start, every tuning value one step each way\n"
        "(target: 120 s on 15 threads); machine: %d hardware threads, load average %.1f\n",
        most, load[0]);
    std::printf("  %7s %10s %10s %10s %9s %8s %8s %6s %9s\n", "threads", "own", "steps", "whole",
                "searches", "changed", "speedup", "busy", "peak");
    std::printf(
        "  (own: the search under the game's tuning; steps: the others; speedup: against\n"
        "  the first row)\n");
    double first = 0.0;
    int32_t firstThreads = 0;
    for (const Run& run : Runs(most)) {
        const int32_t threads = run.threads;
        const Figures f = InChild<Figures>([&] { return Measure(threads, run.each); });
        if (!f.ok) {
            std::printf("  %7d failed\n", threads);
            continue;
        }
        const double whole = f.ownSeconds + f.seconds;
        if (firstThreads == 0) {
            firstThreads = threads;
            first = whole;
        }
        const double speedup = first / whole;  // against the first count measured
        const double busy = 100.0 * f.searchSeconds / (f.seconds * double(threads / run.each));
        const std::string label =
            std::to_string(threads) + (run.each > 1 ? "/" + std::to_string(run.each) : "");
        std::printf("  %7s %8.1f s %8.1f s %8.1f s %9lld %8lld %7.1fx %5.0f%% %6.0f MB\n",
                    label.c_str(), f.ownSeconds, f.seconds, whole,
                    static_cast<long long>(f.searches), static_cast<long long>(f.changedRows),
                    speedup, busy, double(f.peakKilobytes) / 1024.0);
    }
    getloadavg(load, 3);
    std::printf("  load average after: %.1f\n", load[0]);
    return 0;
}
