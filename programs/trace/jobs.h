// The work of each option of kestrel-trace, one file per job; the option
// table (programs/trace/options.cpp) points at these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/keys/frame_keys.h"
#include "programs/trace/options.h"

struct TraceRun;

// --shot (programs/trace/shot.cpp)
bool TakeShot(Options& options, const std::string& value, std::string& error);
void ShotFiles(Options& options, std::vector<PictureFile>& pictures);
bool PrepareShots(TraceRun& trace, int64_t frames, std::string& error);
void ShotAfterStep(TraceRun& trace, int64_t frame, FrameKeys keys);
void ShotFinish(TraceRun& trace);

// --arc and --arc-every (programs/trace/arc.cpp)
bool TakeArc(Options& options, const std::string& value, std::string& error);
bool TakeArcEvery(Options& options, const std::string& value, std::string& error);
bool CheckArcEvery(const Options& options, std::string& error);
void ArcFiles(Options& options, std::vector<PictureFile>& pictures);
bool PrepareArc(TraceRun& trace, int64_t frames, std::string& error);
void ArcAfterStep(TraceRun& trace, int64_t frame, FrameKeys keys);
void ArcFinish(TraceRun& trace);

// --reach (programs/trace/reach_picture.cpp)
bool TakeReach(Options& options, const std::string& value, std::string& error);
void ReachFiles(Options& options, std::vector<PictureFile>& pictures);
bool PrepareReaches(TraceRun& trace, int64_t frames, std::string& error);
void ReachAfterStep(TraceRun& trace, int64_t frame, FrameKeys keys);

// --anim and --anim-every (programs/trace/anim.cpp)
bool TakeAnim(Options& options, const std::string& value, std::string& error);
bool TakeAnimEvery(Options& options, const std::string& value, std::string& error);
bool CheckAnimEvery(const Options& options, std::string& error);
void AnimFiles(Options& options, std::vector<PictureFile>& pictures);
bool PrepareAnim(TraceRun& trace, int64_t frames, std::string& error);
bool OpenAnim(TraceRun& trace, std::string& error);
void AnimAfterStep(TraceRun& trace, int64_t frame, FrameKeys keys);
void AnimFinish(TraceRun& trace);
void AnimDiscard(Options& options);

// --expect (programs/trace/expect.cpp)
bool TakeExpect(Options& options, const std::string& value, std::string& error);

// --tuning and --write-tuning (programs/trace/tuning_options.cpp)
bool TakeTuning(Options& options, const std::string& value, std::string& error);
bool TakeWriteTuning(Options& options, const std::string& value, std::string& error);
bool CheckWriteTuning(const Options& options, std::string& error);
bool PrepareTuning(TraceRun& trace, int64_t frames, std::string& error);
// Writes the tuning in use as a tuning file, in place of a run.
bool WriteTuningFile(Options& options, std::string& error);

// --compare and --align (programs/trace/compare.cpp)
bool TakeCompare(Options& options, const std::string& value, std::string& error);
// A frame of an animation: the composed frame with its number and the keys
// held in it in the strip under the playfield.
std::vector<uint32_t> CaptionedFrame(const std::vector<uint32_t>& pixels, int64_t frame,
                                     FrameKeys keys);
bool TakeCompareTuning(Options& options, const std::string& value, std::string& error);
bool TakeAlign(Options& options, const std::string& value, std::string& error);
bool CheckCompare(const Options& options, std::string& error);
bool PrepareCompare(TraceRun& trace, int64_t frames, std::string& error);
void CompareFinish(TraceRun& trace);
// This run again with what its rules asked, recorded once for whoever asks.
const RecordedRun& RecordedThisRun(TraceRun& trace);

// --plot (programs/trace/plot.cpp)
bool TakePlot(Options& options, const std::string& value, std::string& error);
void PlotFiles(Options& options, std::vector<PictureFile>& pictures);
bool PreparePlot(TraceRun& trace, int64_t frames, std::string& error);
void PlotFinish(TraceRun& trace);

// What --shot, --reach and --anim tell when the script is shorter than
// their frame: false with the error.
bool Beyond(const char* option, int64_t frame, int64_t frames, std::string& error);

// A count option's value: 1 to 1000000; false with the error.
bool ParseEvery(const char* option, const std::string& value, int64_t& n, std::string& error);
