/*
 * Plays, extends, cuts and replays a run kept as keys, records and landing-sound counts. One step
 * loads a stored record and count into a new game, updates it once and stores the outcome one
 * index further on. With N keys there are N + 1 records once all are played, index 0 being the
 * start; PlayNextRecord fills in records that lag behind the keys.
 */
#include "programs/lab/timeline.h"

#include "lib/keys/key_script.h"

namespace {

// One frame of the game from record `before` with keys: the rules run with
// probes recorded into log (may be null: none) for this call only.
Game PlayFrame(const Tuning& tuning, const Player& before, int64_t landingSoundsBefore,
               uint32_t keys, ProbeLog* log) {
    Game game;
    game.tuning = &tuning;
    game.player = before;
    game.landingSounds = landingSoundsBefore;
    ScriptedKeys scripted;
    scripted.current = keys;
    ConnectScriptedKeys(game, scripted);
    const ProbeRecorder recorder(log);
    UpdatePlayer(game);
    game.keys = KeyReader{};  // it pointed at this call's keys
    return game;
}

}  // namespace

void ResetTimeline(LabTimeline& timeline) {
    timeline.keys.clear();
    timeline.records.assign(1, Player{});
    timeline.landingSounds.assign(1, 0);
    timeline.frame = 0;
}

int64_t LastFrame(const LabTimeline& timeline) {
    return int64_t(timeline.keys.size());
}

bool StepForward(LabTimeline& timeline, uint32_t keys) {
    const size_t f = size_t(timeline.frame);
    if (f < timeline.keys.size() && timeline.keys[f] != keys) {
        // Record f stays as the base to play from: at frame 2 of 5, the keys shrink to 2 and the
        // records to 3.
        timeline.keys.resize(f);
        timeline.records.resize(f + 1);
        timeline.landingSounds.resize(f + 1);
    }
    if (f == timeline.keys.size()) {
        const Game next = PlayFrame(*timeline.tuning, timeline.records[f],
                                    timeline.landingSounds[f], keys, nullptr);
        timeline.keys.push_back(keys);
        timeline.records.push_back(next.player);
        timeline.landingSounds.push_back(next.landingSounds);
    }
    ++timeline.frame;
    return timeline.landingSounds[f + 1] > timeline.landingSounds[f];
}

void ReplayTimeline(LabTimeline& timeline) {
    // Goes upwards because each frame starts from the record rewritten just before it. It writes
    // in place, so each key must already have a record.
    for (size_t f = 0; f < timeline.keys.size(); ++f) {
        const Game next = PlayFrame(*timeline.tuning, timeline.records[f],
                                    timeline.landingSounds[f], timeline.keys[f], nullptr);
        timeline.records[f + 1] = next.player;
        timeline.landingSounds[f + 1] = next.landingSounds;
    }
}

void PlayNextRecord(LabTimeline& timeline) {
    // The last record's index is also that of the key to play; the caller must make sure that a
    // key without a record is left.
    const size_t f = timeline.records.size() - 1;
    const Game next = PlayFrame(*timeline.tuning, timeline.records[f], timeline.landingSounds[f],
                                timeline.keys[f], nullptr);
    timeline.records.push_back(next.player);
    timeline.landingSounds.push_back(next.landingSounds);
}

bool StepBack(LabTimeline& timeline) {
    if (timeline.frame == 0) {
        return false;
    }
    --timeline.frame;
    return true;
}

ProbeLog ProbesOfShownFrame(const LabTimeline& timeline) {
    ProbeLog log;
    const size_t f = size_t(timeline.frame);
    if (f > 0) {
        PlayFrame(*timeline.tuning, timeline.records[f - 1], timeline.landingSounds[f - 1],
                  timeline.keys[f - 1], &log);
    }
    return log;
}
