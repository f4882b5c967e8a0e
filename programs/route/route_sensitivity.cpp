/*
 * Measures how small moves of the tuning change what can be reached, and looks for moves that
 * bring a goal within reach. SensitivitySteps picks the steps, Sensitivity searches under each of
 * them and gathers the report, and WriteSensitivityChart draws that report; TuneFor stands apart
 * and tries steps singly, then in pairs. Both searching functions let worker threads claim indexes
 * from an atomic counter and write to the slot of the same index, so the results need no lock and
 * are read in order after the threads are joined.
 */
#include "programs/route/route_sensitivity.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "lib/files/printable.h"
#include "lib/pictures/sensitivity_chart.h"
#include "lib/pictures/stage_picture.h"
#include "lib/sim/standing_change.h"
#include "lib/sim/tuning_goal.h"
#include "lib/sim/why_unreachable.h"
#include "lib/tuning/tuning_file.h"

namespace {

// What one worker leaves for one step; the report is put together from these after the join.
struct Row {
    StandingSummary standing;
    JumpFigures jumps;
    std::string error;
};

}  // namespace

bool SensitivitySteps(const Tuning& base, const std::vector<std::string>& only,
                      std::vector<TuningStep>& steps, std::string& error) {
    steps = TuningSteps(base);
    if (only.empty()) {
        return true;
    }
    // A name matches its own key, or a longer key where the name ends at a '.' or '['. So "jump"
    // takes in "jump.full_rise[3]", while "run.fast" doesn't take in "run.fast_step".
    auto named = [](const std::string& key, const std::string& name) {
        return key == name || (key.size() > name.size() && key.compare(0, name.size(), name) == 0 &&
                               (key[name.size()] == '.' || key[name.size()] == '['));
    };
    // Each name is checked before a step is erased, so a misspelt name is reported even when
    // others match. On that failure steps still holds the full list.
    for (const std::string& name : only) {
        if (std::none_of(steps.begin(), steps.end(),
                         [&](const TuningStep& s) { return named(s.key, name); })) {
            error = "--sensitivity-of: no tuning value or table '" + Printable(name) +
                    "' that can move a step";
            return false;
        }
    }
    std::erase_if(steps, [&](const TuningStep& s) {
        return std::none_of(only.begin(), only.end(),
                            [&](const std::string& name) { return named(s.key, name); });
    });
    return true;
}

SensitivityReport Sensitivity(const RouteSearchResult& own, const Tuning& base,
                              const std::vector<TuningStep>& steps,
                              const std::function<Player(const Tuning&)>& startOf, RouteKeySet keys,
                              int32_t threads, int32_t threadsEach) {
    SensitivityReport report;
    // Filled before the threads start, because each worker compares its own result with it.
    report.before = StandingFramesOf(own, base);
    std::vector<Row> rows(steps.size());
    std::vector<StandingFrames> after(steps.size());
    std::vector<double> seconds(steps.size());
    // Independent searches, as many at once as the threads hold.
    std::atomic<size_t> next{0};
    // Captures by reference, so the workers see threadsEach as it stands after the clamp below,
    // not as it was passed in.
    auto work = [&] {
        for (size_t i = next.fetch_add(1); i < steps.size(); i = next.fetch_add(1)) {
            RouteSearchOptions options;
            options.start = startOf(steps[i].tuning);
            options.tuning = &steps[i].tuning;
            options.keys = keys;
            options.threads = threadsEach;
            const RouteSearchResult result = SearchRoutes(options);
            rows[i].error = result.error;
            after[i] = StandingFramesOf(result, steps[i].tuning);
            seconds[i] = result.seconds;
            rows[i].standing = SummarizeStanding(report.before, after[i]);
            rows[i].jumps = MeasureJumps(steps[i].tuning);
        }
    };
    threads = RouteThreads(threads);
    // std::clamp needs its upper bound to be no less than the lower, so threads must be at least 1
    // by now.
    threadsEach = std::clamp(threadsEach, 1, threads);
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread works too. With 8 threads, 2 for each search and 3
    // steps, the limit is min(4, 3) = 3: two threads are started and the caller is the third. With
    // no steps none is started.
    for (int32_t t = 1; t < std::min<int32_t>(threads / threadsEach, int32_t(steps.size())); ++t) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& t : pool) {
        t.join();
    }
    const JumpFigures ownJumps = MeasureJumps(base);
    report.jumps = ownJumps;
    char line[256];
    std::snprintf(line, sizeof(line),
                  "the tuning values one step up and down (%zu searches); tiles that became\n"
                  "reachable, unreachable, quicker or slower (with the most frames), and the full\n"
                  "jump's rise and the run jump's carry in pixels (the tuning's own: %d, %d):\n",
                  steps.size(), ownJumps.apex, ownJumps.runJump);
    report.text = line;
    std::snprintf(line, sizeof(line), "  %-28s %5s %5s %5s %9s %9s %5s %5s\n", "value", "step",
                  "reach", "lose", "quicker", "slower", "rise", "carry");
    report.text += line;
    report.csv =
        "key,step,reachable,unreachable,quicker,most_quicker,slower,most_slower,apex,run_jump\n";
    for (size_t i = 0; i < steps.size(); ++i) {
        // The first failed step in the steps' order ends the report, whichever search failed first
        // in time. The text, CSV and rows of the steps before it stay in the report.
        if (!rows[i].error.empty()) {
            report.error = steps[i].key + ": " + rows[i].error;
            return report;
        }
        const StandingSummary& s = rows[i].standing;
        const JumpFigures& j = rows[i].jumps;
        const std::string quicker =
            std::to_string(s.quicker) + " (" + std::to_string(s.mostQuicker) + ")";
        const std::string slower =
            std::to_string(s.slower) + " (" + std::to_string(s.mostSlower) + ")";
        std::snprintf(line, sizeof(line), "  %-28s %+5d %5d %5d %9s %9s %5d %5d\n",
                      steps[i].key.c_str(), steps[i].delta, s.reachable, s.unreachable,
                      quicker.c_str(), slower.c_str(), j.apex, j.runJump);
        report.text += line;
        std::snprintf(line, sizeof(line), "%s,%+d,%d,%d,%d,%d,%d,%d,%d,%d\n", steps[i].key.c_str(),
                      steps[i].delta, s.reachable, s.unreachable, s.quicker, s.mostQuicker,
                      s.slower, s.mostSlower, j.apex, j.runJump);
        report.csv += line;
        report.rows.push_back(
            {steps[i].key + (steps[i].delta > 0 ? " +" : " ") + std::to_string(steps[i].delta),
             after[i], s, j, seconds[i]});
    }
    return report;
}

bool WriteSensitivityChart(const OutputFile& file, const SensitivityReport& report,
                           const std::string& heading, std::string& error) {
    std::vector<SensitivityChartRow> rows;
    for (const SensitivityRow& row : report.rows) {
        rows.push_back({row.name, row.after, row.jumps.apex, row.jumps.runJump});
    }
    // The chart sets its own width and height, so this picture isn't tied to the size of the
    // stage.
    const SensitivityChart chart =
        DrawSensitivityChart(report.before, rows, heading, report.jumps.apex, report.jumps.runJump);
    return WritePicture(file, chart.pixels, chart.width, chart.height, error);
}

// The order of the candidates decides the answer: the first that meets the goal is taken, even if
// a later one would meet it in fewer frames.
TuneForAnswer TuneFor(const std::function<bool(const Player&)>& goal, int32_t frames,
                      const Tuning& base, const std::function<Player(const Tuning&)>& startOf,
                      RouteKeySet keys, int32_t threads) {
    TuneForAnswer answer;
    const std::vector<TuningStep> steps = TuningSteps(base);
    threads = RouteThreads(threads);
    // Candidates of one size, in order; the first that reaches the goal wins,
    // so the answer does not depend on which search ends first.
    auto trySize = [&](const std::vector<std::vector<size_t>>& sets) {
        // A candidate that is skipped or misses the goal keeps -1. The vectors have their full
        // size before the threads start, so the pointers to their tunings stay valid.
        std::vector<int32_t> reached(sets.size(), -1);
        std::vector<Tuning> tunings(sets.size(), base);
        std::vector<std::string> errors(sets.size());
        std::atomic<size_t> next{0};
        // The lowest index known to reach the goal; the size of sets means none so far.
        std::atomic<size_t> best{sets.size()};
        auto work = [&] {
            // Indexes are claimed in rising order, so when a worker stops at best, each lower
            // index has already been claimed and is finished before the join. That is what makes
            // the winner the same on every run.
            for (size_t i = next.fetch_add(1); i < sets.size() && i < best.load();
                 i = next.fetch_add(1)) {
                Tuning& tuning = tunings[i];
                bool valid = true;
                for (size_t s : sets[i]) {
                    valid = valid && MoveTuningValue(tuning, steps[s].key, steps[s].delta);
                }
                if (!valid) {
                    continue;  // the two together are what the file refuses
                }
                RouteSearchOptions options;
                options.start = startOf(tuning);
                options.tuning = &tuning;
                options.keys = keys;
                // The candidates already share out the threads, so each search keeps to one.
                options.threads = 1;
                options.maxFrames = frames;
                options.goal = goal;
                const RouteSearchResult result = SearchRoutes(options);
                errors[i] = result.error;
                reached[i] = result.goal.frame;
                if (result.goal.frame >= 0) {
                    size_t seen = best.load();
                    // A failed exchange reloads seen, and the loop ends once a lower index is
                    // there. If 7 and 3 both succeed, best ends at 3 in either order.
                    while (i < seen && !best.compare_exchange_weak(seen, i)) {
                    }
                }
            }
        };
        std::vector<std::thread> pool;
        for (int32_t t = 1; t < threads; ++t) {
            pool.emplace_back(work);
        }
        work();
        for (std::thread& t : pool) {
            t.join();
        }
        answer.searches += int64_t(std::min(next.load(), sets.size()));
        // Errors and successes are read in one pass, so an error before the winner is reported in
        // its place, and one after the winner isn't seen.
        for (size_t i = 0; i < sets.size(); ++i) {
            if (!errors[i].empty()) {
                answer.error = errors[i];
                // True means that the trying is over, not that a tuning was found: after an error
                // the pairs aren't tried and found stays false.
                return true;
            }
            if (reached[i] >= 0) {
                answer.found = true;
                answer.tuning = tunings[i];
                answer.frames = reached[i];
                for (size_t s : sets[i]) {
                    answer.moved.push_back(steps[s].key + (steps[s].delta > 0 ? " +1" : " -1"));
                }
                return true;
            }
        }
        return false;
    };
    std::vector<std::vector<size_t>> singles, pairs;
    for (size_t i = 0; i < steps.size(); ++i) {
        singles.push_back({i});
        for (size_t j = i + 1; j < steps.size(); ++j) {
            // Two steps of the same value make no pair. Steps up and down of two values give six
            // pairs, of which four are kept.
            if (steps[j].key != steps[i].key) {
                pairs.push_back({i, j});
            }
        }
    }
    // The pairs come second because they are far more numerous, and a single step that works is
    // the smaller change.
    if (!trySize(singles)) {
        trySize(pairs);
    }
    return answer;
}
