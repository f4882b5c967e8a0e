// kestrel-route-bench: the whole route search from the game's start, with
// the 18 key choices and with all 32, on 1, 2, 4, 8 and 15 threads (no more
// than the machine has), beside the plain search: one thread, whole records
// in a std::unordered_set, every choice simulated. Each run is a child
// process of its own, so its peak memory is its own.
//
// The plain search of all 32 choices takes minutes; it runs to a horizon
// (the first PLAIN_HORIZON frames, beside the search to the same horizon)
// unless KESTREL_BENCH_FULL=1 asks for the whole of it.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/in_child.h"
#include "lib/sim/route_graph.h"
#include "lib/sim/route_leniency.h"
#include "lib/sim/route_plan.h"
#include "lib/sim/route_playable.h"
#include "lib/sim/route_search.h"

namespace {

// Times the route search at several thread counts, sets it beside the plain search, then times
// what is built on its result: the graph, the least-window routes and the curve. main calls
// Compare once for each key set; there Ours and Plain run their searches through SearchInChild,
// and the Figures that come back go to Row. The 1-thread median is the base of every speed-up, so
// it has to be measured before a row can be printed. Playable and Curve call SearchRoutes in this
// process instead, and print wall times without a memory figure.
constexpr int32_t PLAIN_HORIZON = 300;

// One run's result, brought back from the child process. ok starts false and is set only after the
// search has returned, so a default Figures reads as a failed run. The searches here don't fill in
// peakKilobytes themselves.
struct Figures {
    int64_t records = 0;
    int32_t deepest = 0;
    int64_t steps = 0;
    double seconds = 0.0;
    int64_t peakKilobytes = 0;
    bool ok = false;
};

// Runs one search in a child process (bench/in_child.h).
template <typename Search>
Figures SearchInChild(Search search) {
    return InChild<Figures>([&search] {
        Figures f = search();
        f.ok = true;
        return f;
    });
}

// The options are captured by value and the search runs wholly inside the child, so its threads
// and tables are gone before the next run starts. A maxFrames of -1 is how callers ask for the
// whole search.
Figures OursOnce(RouteKeySet keys, int32_t threads, int32_t maxFrames) {
    return SearchInChild([=] {
        RouteSearchOptions options;
        options.keys = keys;
        options.threads = threads;
        options.maxFrames = maxFrames;
        const RouteSearchResult r = SearchRoutes(options);
        Figures f;
        f.records = r.records;
        f.deepest = r.deepest;
        f.steps = r.steps;
        f.seconds = r.seconds;
        return f;
    });
}

// Each search runs this many times (KESTREL_BENCH_RUNS, 3 unless set).
int Runs() {
    // Read from the environment at each call. atoi gives 0 for text that is no number, and the
    // clamp turns that into 1, so there is at least one run and the median below has an element to
    // take: "abc" gives 1, "500" gives 99.
    const char* text = std::getenv("KESTREL_BENCH_RUNS");
    const int runs = text != nullptr ? std::atoi(text) : 3;
    return std::clamp(runs, 1, 99);
}

// The median wall time of Runs() searches (the machine is shared: one run can
// meet a burst of other work), with the best and the worst beside it.
Figures Ours(RouteKeySet keys, int32_t threads, int32_t maxFrames, double* best = nullptr,
             double* worst = nullptr) {
    std::vector<Figures> runs;
    for (int i = 0; i < Runs(); ++i) {
        runs.push_back(OursOnce(keys, threads, maxFrames));
    }
    // Sorted by wall time, so the front is the best run, the back the worst and the middle the
    // median.
    std::sort(runs.begin(), runs.end(),
              [](const Figures& a, const Figures& b) { return a.seconds < b.seconds; });
    if (best != nullptr) {
        *best = runs.front().seconds;
    }
    if (worst != nullptr) {
        *worst = runs.back().seconds;
    }
    // With 3 runs this is index 1, the middle one; with an even count it is the slower of the two
    // middle runs, as index 2 of 4. Records, steps and seconds thus come from one real run, not
    // from an average.
    Figures median = runs[runs.size() / 2];
    for (const Figures& f : runs) {
        // One failed run marks the whole row as failed, and the peak shown is the highest of all
        // the runs, not the median run's own.
        median.ok = median.ok && f.ok;
        median.peakKilobytes = std::max(median.peakKilobytes, f.peakKilobytes);
    }
    return median;
}

// Runs once, unlike Ours, so its row has no best or worst. The search starts from a default
// Player.
Figures Plain(RouteKeySet keys, int32_t maxFrames) {
    return SearchInChild([=] {
        const PlainSearchResult r = PlainSearchRoutes(Player{}, keys, maxFrames);
        Figures f;
        f.records = r.records;
        // levelSizes has one entry per frame depth counting from 0, so 301 levels mean the deepest
        // record lies at frame 300.
        f.deepest = int32_t(r.levelSizes.size()) - 1;
        f.steps = r.steps;
        f.seconds = r.seconds;
        return f;
    });
}

// base is the 1-thread search's time: with a base of 30 s, a run of 4 s prints 7.50x, and a plain
// search of 120 s prints 0.25x. A best or worst of 0 means not measured and leaves its column
// blank.
void Row(const char* label, const Figures& f, double base, double best = 0.0, double worst = 0.0) {
    // A failed run may have no time to divide by, so it leaves before the rates are worked out.
    if (!f.ok) {
        std::printf("  %-24s failed\n", label);
        return;
    }
    char bestText[32] = "", worstText[32] = "";
    if (best > 0.0) {
        std::snprintf(bestText, sizeof bestText, "%7.2f s", best);
    }
    if (worst > 0.0) {
        std::snprintf(worstText, sizeof worstText, "%7.2f s", worst);
    }
    std::printf("  %-24s %8.2f s %9s %9s %9.2f M/s %7.0f MB %9lld %5d %11lld %7.2fx\n", label,
                f.seconds, bestText, worstText, double(f.records) / f.seconds / 1e6,
                double(f.peakKilobytes) / 1024.0, static_cast<long long>(f.records), f.deepest,
                static_cast<long long>(f.steps), base / f.seconds);
}

// The column widths follow Row's format string; change the two together or the table goes out of
// line.
void Header() {
    std::printf("  %-24s %10s %9s %9s %13s %10s %9s %5s %11s %8s\n", "", "median", "best", "worst",
                "records/s", "peak", "records", "last", "frames run", "speed-up");
}

void Machine() {
    std::string model = "unknown";
    if (std::FILE* cpu = std::fopen("/proc/cpuinfo", "r")) {
        char line[256];
        while (std::fgets(line, sizeof(line), cpu)) {
            if (std::strncmp(line, "model name", 10) == 0) {
                // The text after the colon and its one space. The first processor's entry is
                // enough, so the loop stops there.
                model = std::strchr(line, ':') ? std::strchr(line, ':') + 2 : line;
                model.erase(model.find_last_not_of("\n") + 1);
                break;
            }
        }
        std::fclose(cpu);
    }
    // Stays at zeros if getloadavg can't answer; load[0] is the average over the last minute.
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("machine: %u hardware threads, \"%s\", load average %.1f\n",
                std::thread::hardware_concurrency(), model.c_str(), load[0]);
}

// The targets are only printed in the title, for the reader to hold against the rows; no result is
// tested against them. plainWhole says whether the plain search runs to the end or only to
// PLAIN_HORIZON.
void Compare(const char* title, RouteKeySet keys, double targetMany, double targetTwo,
             double targetMegabytes, bool plainWhole) {
    std::printf(
        "\n%s, the whole search from the game's start (targets: %.0f s on 15 threads, "
        "%.0f s on 2, %.0f MB)\n",
        title, targetMany, targetTwo, targetMegabytes);
    Header();
    // hardware_concurrency may return 0 when the count is unknown; taking at least 1 keeps the
    // 1-thread run, which the speed-ups need.
    const int32_t most = int32_t(std::max(1u, std::thread::hardware_concurrency()));
    Figures one, many;
    for (int32_t threads : {1, 2, 4, 8, 15}) {
        if (threads > most) {
            continue;
        }
        double best = 0.0, worst = 0.0;
        const Figures f = Ours(keys, threads, -1, &best, &worst);
        // The list starts at 1, which is never above most, so one is filled before the first Row
        // divides by it.
        if (threads == 1) {
            one = f;
        }
        many = f;
        const std::string label =
            "search, " + std::to_string(threads) + " thread" + (threads > 1 ? "s" : "");
        Row(label.c_str(), f, one.seconds, best, worst);
    }
    const char* plainWanted = std::getenv("KESTREL_BENCH_PLAIN");
    // Only the first character counts: "0" leaves the plain search out, while an unset variable or
    // other text keeps it.
    if (plainWanted != nullptr && plainWanted[0] == '0') {
        return;
    }
    const int32_t horizon = plainWhole ? -1 : PLAIN_HORIZON;
    Figures plain = Plain(keys, horizon);
    // The ratios below must set searches of the same depth side by side. A whole plain search is
    // held against the whole searches just timed; one cut at the horizon needs our search run
    // again to that horizon.
    Figures oursOne = one, oursMany = many;
    if (!plainWhole) {
        std::printf("  to frame %d only:\n", PLAIN_HORIZON);
        oursMany = Ours(keys, std::min(15, most), horizon);
        oursOne = Ours(keys, 1, horizon);
        Row("search, 1 thread", oursOne, oursOne.seconds);
        Row(("search, " + std::to_string(std::min(15, most)) + " threads").c_str(), oursMany,
            oursOne.seconds);
    }
    Row("plain, 1 thread", plain, oursOne.seconds);
    // "The same records" compares the number of records and the deepest frame, not the records one
    // by one.
    if (plain.ok && oursOne.ok && oursMany.ok) {
        std::printf(
            "  plain / search: %.1f on one thread, %.1f on %d threads; the same records: "
            "%s\n",
            plain.seconds / oursOne.seconds, plain.seconds / oursMany.seconds, std::min(15, most),
            plain.records == oursOne.records && plain.deepest == oursOne.deepest ? "yes" : "NO");
    }
}

// --curve to the upper-left ledge, whole: the search, the graph, and the
// window searches, wall time on threads.
void Curve(int32_t threads) {
    // One clock spans both the search and SolvePlayable, so the time printed is the wait for the
    // whole curve.
    const auto began = std::chrono::steady_clock::now();
    RouteSearchOptions options;
    options.threads = threads;
    const RouteSearchResult result = SearchRoutes(options);
    RouteGoal goal;
    goal.tile = true;
    goal.column = 1;
    goal.row = 2;
    PlayableAsk ask;
    ask.curve = true;
    ask.threads = threads;
    const PlayableRoutes routes = SolvePlayable(result, goal, DEFAULT_TUNING, ask);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::string points;
    for (const PlayableCurvePoint& p : routes.curve) {
        points += " " + std::to_string(p.frames);
        // A point whose lower bound differs from its frames shows both: frames 310 with atLeast
        // 300 prints as 310(>=300).
        if (p.atLeast != p.frames) {
            points += "(>=" + std::to_string(p.atLeast) + ")";
        }
    }
    std::printf("  %2d threads: %.2f s, K 1 to %zu:%s\n", threads, seconds, routes.curve.size(),
                points.c_str());
}

// The routes a person can play: the graph of every record (the search and
// its edges, on threads), then the least-window search (one thread) to a
// tile of the floor for K from 1 up, and the fewest changes to the
// upper-left ledge.
void Playable(int32_t threads) {
    RouteSearchOptions options;
    options.threads = threads;
    const RouteSearchResult result = SearchRoutes(options);
    // The graph is built from the search's result and then shared by all the asks below, so its
    // cost is printed once, apart from theirs.
    const RouteGraph graph = BuildRouteGraph(result, DEFAULT_TUNING, threads);
    std::printf("  %2d threads: search %.2f s, its edges %.2f s (%zu edges)\n", threads,
                result.seconds, graph.seconds, graph.edgeChild.size());
    struct Ask {
        int32_t column, row, window;
        bool fewest;
    };
    const Ask asks[] = {{8, 12, 1, false}, {8, 12, 2, false}, {8, 12, 3, false},
                        {8, 12, 4, false}, {1, 2, 1, true},   {1, 2, 2, false}};
    for (const Ask& a : asks) {
        RouteGoal goal;
        goal.tile = true;
        goal.column = a.column;
        goal.row = a.row;
        // Each ask marks the nodes that meet its goal, then works out the frames from each node to
        // them; the window search takes both, so the order is fixed.
        const std::vector<uint8_t> targets =
            NodesMeeting(graph, [&goal](const Player& p) { return MeetsGoal(goal, p); });
        const std::vector<int32_t> toTargets = FramesToTargets(graph, targets);
        LenientRouteOptions lenient;
        lenient.window = a.window;
        lenient.fewestChanges = a.fewest;
        const LenientRoute route = SearchLenientRoute(graph, targets, toTargets, lenient);
        // Without a route the line shows the search's error, or "none" if it ended without one.
        std::printf("    tile %d,%d K %d%s: %s, %lld states, %.2f s\n", a.column, a.row, a.window,
                    a.fewest ? " fewest changes" : "",
                    route.found ? (std::to_string(route.keys.size()) + " frames, " +
                                   std::to_string(route.changes) + " changes")
                                      .c_str()
                    : route.error.empty() ? "none"
                                          : route.error.c_str(),
                    static_cast<long long>(route.states), route.seconds);
    }
}

}  // namespace

int main() {
    Machine();
    std::printf(
        "(each search run %d times (KESTREL_BENCH_RUNS), the median shown with the best and\n"
        "the worst; speed-up: the 1-thread search's median wall time / this one's; peak: the\n"
        "most resident memory; KESTREL_BENCH_PLAIN=0 leaves out the plain search)\n",
        Runs());
    const char* full = std::getenv("KESTREL_BENCH_FULL");
    Compare("18 key choices", ROUTE_KEYS_PLAIN, 2, 15, 500, true);
    // The whole plain search of all 32 choices runs only when the variable starts with '1'; the 18
    // choices above get theirs whole in any case.
    Compare("32 key choices", ROUTE_KEYS_ALL, 5, 40, 1200, full != nullptr && full[0] == '1');
    const char* playable = std::getenv("KESTREL_BENCH_PLAYABLE");
    if (playable == nullptr || playable[0] != '0') {
        std::printf("\nroutes a person can play (KESTREL_BENCH_PLAYABLE=0 leaves them out)\n");
        const int32_t most = int32_t(std::max(1u, std::thread::hardware_concurrency()));
        // Counts above the machine's own are skipped, so with 4 hardware threads this runs 1 and 4
        // and leaves out 6.
        for (int32_t threads : {1, 6, most}) {
            if (threads <= most) {
                Playable(threads);
            }
        }
        std::printf(
            "\nthe curve to the upper-left ledge (kestrel-route --to-tile 1,2 --curve): the\n"
            "search, its graph and every window's search, side by side on the threads\n");
        for (int32_t threads : {1, 4, most}) {
            if (threads <= most) {
                Curve(threads);
            }
        }
    }
    return 0;
}
