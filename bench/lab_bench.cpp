// kestrel-lab-bench: what one frame of the lab costs, so the reach can be
// recomputed every frame at 60 frames a second: composing the canvas with
// the drawings off and on (the timeline and the takes panel with a dozen
// takes included), the graph of the motion alone, the reach alone, a step of the timeline, showing
// another take, and writing the recovery file; composing in each layout; an
// edit of the input grid and the run played again from it, and undo.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "lib/sim/reach.h"
#include "platform/platform.h"
#include "programs/lab/editor.h"
#include "programs/lab/lab.h"
#include "programs/lab/recovery.h"
#include "programs/lab/takes.h"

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

// A dozen takes, each branching from the route at another frame with its
// own 200 frames, and the route shown again at frame.
void BranchTakes(Lab& lab, int64_t frame) {
    const int32_t route = ShownTake(lab).number;
    for (int64_t fork = 10; fork <= 230; fork += 20) {
        ShowTake(lab, route, fork);
        StartTakeFrom(lab, fork, std::vector<uint32_t>(200, FRAME_KEY_LEFT | FRAME_KEY_X));
    }
    ShowTake(lab, route, frame);
    lab.paused = true;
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
    BranchTakes(lab, state.range(0));
    lab.drawings = LabDrawings{true, true, true, true, true};
    lab.showTakes = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComposeLab(lab).pixels.data());
    }
}
BENCHMARK(BM_ComposeEveryDrawing)->Arg(91)->Arg(96)->Unit(benchmark::kMicrosecond);

// The graph of the motion (F8) alone: in the route, at its last frame, and
// at frame 100000 of a take played on past it; the graph is of a window of
// LAB_GRAPH_FRAMES frames whatever the take's length.
void BM_ComposeGraph(benchmark::State& state) {
    Lab lab;
    OpenLab(lab, state.range(0));
    lab.drawings.graph = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComposeLab(lab).pixels.data());
    }
}
BENCHMARK(BM_ComposeGraph)->Arg(96)->Arg(235)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Playing with every drawing on: each frame has a new record, so its reach
// is computed again. Over the whole route, starting again at its end.
void BM_PlayEveryDrawing(benchmark::State& state) {
    Lab lab;
    OpenLab(lab, 0);
    lab.paused = false;
    BranchTakes(lab, 0);
    lab.paused = false;
    lab.drawings = LabDrawings{true, true, true, true, true};
    lab.showTakes = true;
    for (auto _ : state) {
        if (lab.paused) {
            LabControl(lab, CONTROL_HOME, true);
            lab.paused = false;
        }
        LabTick(lab);
        benchmark::DoNotOptimize(ComposeLab(lab).pixels.data());
    }
}
BENCHMARK(BM_PlayEveryDrawing)->Unit(benchmark::kMicrosecond);

// The canvas in each layout (programs/lab/layout.h: wide, column, narrow, below),
// paused at frame 96: the drawings off, every drawing on with a dozen takes
// in the panel, and the graph of the motion alone.
void BM_ComposeInLayout(benchmark::State& state) {
    Lab lab;
    OpenLab(lab, 96);
    lab.layout = LabLayoutOf(int32_t(state.range(0)));
    if (state.range(1) == 1) {
        BranchTakes(lab, 96);
        lab.drawings = LabDrawings{true, true, true, true, true};
        lab.showTakes = true;
    } else if (state.range(1) == 2) {
        lab.drawings.graph = true;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComposeLab(lab).pixels.data());
    }
    state.SetLabel(std::to_string(lab.canvas.width) + "x" + std::to_string(lab.canvas.height) +
                   (state.range(1) == 0   ? " drawings off"
                    : state.range(1) == 1 ? " every drawing"
                                          : " graph"));
}
BENCHMARK(BM_ComposeInLayout)
    ->ArgsProduct({{LAB_LAYOUT_WIDE, LAB_LAYOUT_COLUMN, LAB_LAYOUT_NARROW, LAB_LAYOUT_BELOW},
                   {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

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

// Showing another take plays its keys again: here a take of 10,000 frames.
void BM_ShowAnotherTake(benchmark::State& state) {
    Lab lab;
    StartLab(lab, KeyScript{});
    StartTakeFrom(lab, 0, std::vector<uint32_t>(10000, FRAME_KEY_RIGHT));
    StartTakeFrom(lab, 0, std::vector<uint32_t>(10000, FRAME_KEY_LEFT));
    int32_t other = ShownTake(lab).number - 1;
    for (auto _ : state) {
        const int32_t shown = ShownTake(lab).number;
        ShowTake(lab, other, -1);
        other = shown;
    }
}
BENCHMARK(BM_ShowAnotherTake)->Unit(benchmark::kMicrosecond);

// The autosave: a dozen unsaved takes written through the safe writer.
void BM_WriteRecovery(benchmark::State& state) {
    Lab lab;
    OpenLab(lab, 96);
    BranchTakes(lab, 96);
    lab.recoveryPath = "kestrel-lab-bench-recovery.keys";
    for (auto _ : state) {
        WriteRecovery(lab);
    }
    std::remove(lab.recoveryPath.c_str());
}
BENCHMARK(BM_WriteRecovery)->Unit(benchmark::kMicrosecond);

// A take of `frames` frames walking and jumping back and forth.
void OpenLongTake(Lab& lab, int64_t frames) {
    const uint32_t pattern[][2] = {
        {40, FRAME_KEY_RIGHT}, {10, FRAME_KEY_X | FRAME_KEY_RIGHT}, {20, 0},
        {40, FRAME_KEY_LEFT},  {10, FRAME_KEY_X | FRAME_KEY_LEFT},  {20, 0}};
    std::vector<uint32_t> keys;
    while (int64_t(keys.size()) < frames) {
        for (const auto& [count, k] : pattern) {
            keys.insert(keys.end(), count, k);
        }
    }
    keys.resize(size_t(frames));
    LoadTextures(lab.display);
    CreateSpriteBatch(lab.display);
    StartLab(lab, KeyScript{});
    StartTakeFrom(lab, 0, keys);
    lab.paused = true;
    SeekFrame(lab, 1);
    lab.drawings.editor = true;
}

// An edit at frame 1 and the canvas composed after it, grid on: what a
// click costs before its tick shows the new run (at most 33 ms, two frames,
// for a take of 100,000). The take as it was is kept as a take of its own,
// its keys copied. Second argument 0: frame 1's RIGHT toggled, the run
// played again until it meets the old one ("played" frames); 1: UP held
// (then let go) over every frame, so the whole take is played again.
void BM_EditAtFrameOne(benchmark::State& state) {
    Lab lab;
    OpenLongTake(lab, state.range(0));
    LabEdit edit;
    edit.kind = EDIT_TOGGLE;
    edit.lane = LabEditLaneNamed("right");
    edit.first = edit.last = 1;
    const bool whole = state.range(1) == 1;
    if (whole) {
        edit.lane = LabEditLaneNamed("up");
        edit.last = state.range(0);
    }
    for (auto _ : state) {
        if (whole) {
            edit.kind = edit.kind == EDIT_SET ? EDIT_CLEAR : EDIT_SET;
        }
        ApplyLabEdit(lab, edit);
        benchmark::DoNotOptimize(ComposeLab(lab).pixels.data());
    }
    state.counters["played"] = double(lab.editor.last.played);
}
BENCHMARK(BM_EditAtFrameOne)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// An idle frame more while standing, in the middle of the take: the run
// meets the old one a frame later and the rest is the old run's records.
void BM_EditThatMeetsAgain(benchmark::State& state) {
    Lab lab;
    OpenLongTake(lab, state.range(0));
    LabEdit edit;
    edit.kind = EDIT_INSERT;
    edit.first = state.range(0) / 140 / 2 * 140 + 61;  // in a "20 -"
    edit.count = 1;
    for (auto _ : state) {
        ApplyLabEdit(lab, edit);
        benchmark::DoNotOptimize(ComposeLab(lab).pixels.data());
    }
    state.counters["played"] = double(lab.editor.last.played);
}
BENCHMARK(BM_EditThatMeetsAgain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Undo: the take before shown again, played from its keys.
void BM_UndoEdit(benchmark::State& state) {
    Lab lab;
    OpenLongTake(lab, state.range(0));
    LabEdit edit;
    edit.kind = EDIT_TOGGLE;
    edit.first = edit.last = 1;
    ApplyLabEdit(lab, edit);
    for (auto _ : state) {
        UndoLabEdit(lab);
        RedoLabEdit(lab);
    }
}
BENCHMARK(BM_UndoEdit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
