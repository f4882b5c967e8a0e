// kestrel-lab-bench: what one frame of the lab costs, so the reach can be
// recomputed every frame at 60 frames a second: composing the canvas with
// the drawings off and on, the reach alone, and a step of the timeline.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "analysis/reach.h"
#include "lab/lab.h"
#include "platform/platform.h"

namespace {

// The lab paused at frame of the route over the wall and up the ladder.
void OpenLab(Lab& lab, int64_t frame) {
    std::istringstream in("90 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n");
    KeyScript script;
    std::string error;
    ParseKeyScript(in, script, error);
    LoadTextures(lab.display);
    CreateSpriteBatch(lab.display);
    StartLab(lab, script);
    PauseAt(lab, frame);
}

void BM_ComposeDrawingsOff(benchmark::State& state) {
    Lab lab;
    OpenLab(lab, 96);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComposeLab(lab).pixels.data());
    }
}
BENCHMARK(BM_ComposeDrawingsOff)->Unit(benchmark::kMicrosecond);

// Every drawing on, at a standing frame (the widest reach) and in the air.
void BM_ComposeEveryDrawing(benchmark::State& state) {
    Lab lab;
    OpenLab(lab, state.range(0));
    lab.drawings = LabDrawings{true, true, true, true, true};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComposeLab(lab).pixels.data());
    }
}
BENCHMARK(BM_ComposeEveryDrawing)->Arg(91)->Arg(96)->Unit(benchmark::kMicrosecond);

// Playing with every drawing on: each frame has a new record, so its reach
// is computed again. Over the whole route, starting again at its end.
void BM_PlayEveryDrawing(benchmark::State& state) {
    Lab lab;
    OpenLab(lab, 0);
    lab.paused = false;
    lab.drawings = LabDrawings{true, true, true, true, true};
    for (auto _ : state) {
        if (lab.paused) {
            LabControl(lab, CONTROL_R, true);
            lab.paused = false;
        }
        LabTick(lab);
        benchmark::DoNotOptimize(ComposeLab(lab).pixels.data());
    }
}
BENCHMARK(BM_PlayEveryDrawing)->Unit(benchmark::kMicrosecond);

void BM_Reach(benchmark::State& state) {
    Lab lab;
    OpenLab(lab, state.range(0));
    const Player start = lab.timeline.records[size_t(lab.timeline.frame)];
    size_t paths = 0;
    for (auto _ : state) {
        paths = ComputeReach(start).size();
        benchmark::DoNotOptimize(paths);
    }
    state.counters["paths"] = double(paths);
}
BENCHMARK(BM_Reach)->Arg(91)->Arg(96)->Unit(benchmark::kMicrosecond);

void BM_StepForward(benchmark::State& state) {
    LabTimeline timeline;
    for (auto _ : state) {
        if (timeline.frame >= 10000) {
            ResetTimeline(timeline);
        }
        StepForward(timeline, FRAME_KEY_RIGHT);
    }
}
BENCHMARK(BM_StepForward)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
