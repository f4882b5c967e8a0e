/*
 * Keeps the list of takes and moves keys between it and the lab's one timeline. To show another
 * take, the keys in the timeline go back to their list entry, lab.takes.shown moves, and the other
 * take's keys are played into the timeline again. That order matters, because ShownTake and
 * TakeKeys both go by lab.takes.shown. Adding a take, replacing the list or noting a save raises
 * lab.takes.changes, which the autosave compares with the count it last wrote.
 */
#include "programs/lab/takes.h"

#include <algorithm>
#include <utility>

#include "programs/lab/lab.h"

namespace {

// The shown take's timeline made again from keys: each frame is played as
// the lab plays it, so its records are a fresh run of the keys.
void PlayKeysIntoTimeline(LabTimeline& timeline, const std::vector<uint32_t>& keys) {
    ResetTimeline(timeline);
    timeline.keys.reserve(keys.size());
    // Index 0 is the state before any key, so records and landing sounds run one longer than the
    // keys: 3 keys give records 0 to 3.
    timeline.records.reserve(keys.size() + 1);
    timeline.landingSounds.reserve(keys.size() + 1);
    for (uint32_t k : keys) {
        StepForward(timeline, k);
    }
}

// Puts the shown take's keys back into its record, so another can be shown.
void StoreShownTake(Lab& lab) {
    // The caller must move lab.takes.shown or refill the timeline next: until then TakeKeys finds
    // no keys for this take. The clear is there because a moved-from vector has no promised
    // content.
    LabTake& take = ShownTake(lab);
    take.keys = std::move(lab.timeline.keys);
    take.frame = lab.timeline.frame;
    lab.timeline.keys.clear();
}

// Looking at a take starts by replaying it.
void StartLooking(Lab& lab) {
    lab.replaying = true;
    lab.livePastEnd = false;
    lab.looking = true;
}

}  // namespace

void ResetTakes(Lab& lab) {
    ResetTimeline(lab.timeline);
    lab.takes = LabTakes{};
    lab.takes.list.push_back(LabTake{});
    lab.takes.list[0].number = lab.takes.nextNumber++;
}

LabTake& ShownTake(Lab& lab) {
    return lab.takes.list[lab.takes.shown];
}

const LabTake& ShownTake(const Lab& lab) {
    return lab.takes.list[lab.takes.shown];
}

// The pointer goes into lab.takes.list, so adding or erasing a take may leave it dangling; the
// number is what to hold on to.
const LabTake* FindTake(const Lab& lab, int32_t number) {
    for (const LabTake& take : lab.takes.list) {
        if (take.number == number) {
            return &take;
        }
    }
    return nullptr;
}

const std::vector<uint32_t>& TakeKeys(const Lab& lab, size_t index) {
    return index == lab.takes.shown ? lab.timeline.keys : lab.takes.list[index].keys;
}

int64_t TakeLength(const Lab& lab, size_t index) {
    return int64_t(TakeKeys(lab, index).size());
}

bool TakeUnsaved(const Lab& lab, size_t index) {
    const int64_t length = TakeLength(lab, index);
    // Only lengths are compared: a take saved at 100 frames and played on to 120 is unsaved again.
    return length > 0 && lab.takes.list[index].savedFrames != length;
}

int32_t NewTake(Lab& lab) {
    // With nothing played yet the shown take serves as the new one, so asking repeatedly does not
    // pile up empty takes.
    if (LastFrame(lab.timeline) == 0) {
        lab.timeline.frame = 0;
        StartLooking(lab);
        lab.looking = false;
        return ShownTake(lab).number;
    }
    StoreShownTake(lab);
    LabTake take;
    take.number = lab.takes.nextNumber++;
    lab.takes.list.push_back(take);
    lab.takes.shown = lab.takes.list.size() - 1;
    ResetTimeline(lab.timeline);
    StartLooking(lab);
    lab.looking = false;  // a new take is played, not looked at
    ++lab.takes.changes;
    return take.number;
}

int32_t BranchShownTake(Lab& lab) {
    LabTimeline& timeline = lab.timeline;
    const size_t fork = size_t(timeline.frame);
    LabTake& old = ShownTake(lab);
    // A copy, not a move: the timeline still needs the frames up to the fork. Branching a
    // 157-frame take at frame 40 leaves 157 keys here, and 40 keys with 41 records in the
    // timeline, which need no replay.
    old.keys = timeline.keys;
    old.frame = timeline.frame;
    LabTake take;
    take.number = lab.takes.nextNumber++;
    take.parent = old.number;
    take.fork = timeline.frame;
    take.frame = timeline.frame;
    take.name = old.name;
    for (const LabMarker& m : old.markers) {
        // A marker on the fork frame itself goes to both takes; later ones stay with the old take.
        if (m.frame <= timeline.frame) {
            take.markers.push_back(m);
        }
    }
    timeline.keys.resize(fork);
    timeline.records.resize(fork + 1);
    timeline.landingSounds.resize(fork + 1);
    // This may move the list's storage, so old must not be used from here on.
    lab.takes.list.push_back(take);
    lab.takes.shown = lab.takes.list.size() - 1;
    ++lab.takes.changes;
    return take.number;
}

bool ShowTake(Lab& lab, int32_t number, int64_t frame) {
    const auto found = std::find_if(lab.takes.list.begin(), lab.takes.list.end(),
                                    [number](const LabTake& t) { return t.number == number; });
    if (found == lab.takes.list.end()) {
        return false;
    }
    size_t index = size_t(found - lab.takes.list.begin());
    if (index != lab.takes.shown) {
        StoreShownTake(lab);
        // A take with no frames holds no work; nothing can branch from it.
        if (lab.takes.list[lab.takes.shown].keys.empty()) {
            // Later takes shift down by one: with the empty take at 1 and the wanted one at 3, the
            // wanted one is then at 2.
            lab.takes.list.erase(lab.takes.list.begin() + ptrdiff_t(lab.takes.shown));
            index -= index > lab.takes.shown ? 1 : 0;
        }
        lab.takes.shown = index;
        LabTake& take = ShownTake(lab);
        // The entry's keys are read during the replay, so they can be dropped only after it.
        PlayKeysIntoTimeline(lab.timeline, take.keys);
        take.keys.clear();
        take.keys.shrink_to_fit();
        lab.timeline.frame = take.frame;
    }
    // A negative frame keeps the one set above or, for the take already shown, the frame it stands
    // at.
    if (frame >= 0) {
        lab.timeline.frame = std::min(frame, LastFrame(lab.timeline));
    }
    StartLooking(lab);
    return true;
}

bool ShowNeighbourTake(Lab& lab, int32_t step) {
    const int64_t index = int64_t(lab.takes.shown) + step;
    if (index < 0 || index >= int64_t(lab.takes.list.size())) {
        return false;
    }
    // The number is passed, not the index, since ShowTake looks takes up by number.
    return ShowTake(lab, lab.takes.list[size_t(index)].number, -1);
}

int32_t StartTakeFrom(Lab& lab, int64_t frame, const std::vector<uint32_t>& keys) {
    // Set before branching, because BranchShownTake forks at the timeline's frame.
    lab.timeline.frame = std::clamp<int64_t>(frame, 0, LastFrame(lab.timeline));
    const int64_t start = lab.timeline.frame;
    const int32_t number = BranchShownTake(lab);
    for (uint32_t k : keys) {
        if (lab.timeline.frame >= lab.maxFrames) {
            break;
        }
        StepForward(lab.timeline, k);
    }
    // Stepping moved the frame to the end of the route; going back leaves the keys there to be
    // replayed. From frame 40 with 64 keys, the take is 104 frames long and shown at 40.
    lab.timeline.frame = start;
    StartLooking(lab);
    lab.paused = false;
    return number;
}

void MarkShownTakeSaved(Lab& lab, const std::string& path) {
    // The shown take may be among these, so its own mark is set after the loop.
    for (LabTake& take : lab.takes.list) {
        if (take.savedTo == path) {
            take.savedTo.clear();
            take.savedFrames = -1;
        }
    }
    // The takes no save holds are others now: the recovery file follows.
    ++lab.takes.changes;
    LabTake& shown = ShownTake(lab);
    shown.savedTo = path;
    shown.savedFrames = LastFrame(lab.timeline);
}

void SetTakes(Lab& lab, std::vector<LabTake> takes, int32_t shown, int64_t frame) {
    if (takes.empty()) {
        ResetTakes(lab);
        return;
    }
    lab.takes.list = std::move(takes);
    lab.takes.shown = lab.takes.list.size() - 1;
    lab.takes.nextNumber = 1;
    for (size_t i = 0; i < lab.takes.list.size(); ++i) {
        LabTake& take = lab.takes.list[i];
        // Clamped while the entry still has its keys, as ShowTake later uses this frame unchecked.
        take.frame = std::clamp<int64_t>(take.frame, 0, int64_t(take.keys.size()));
        // One past the largest number, so that gaps are not filled: takes 1 and 3 make the next
        // one 4.
        lab.takes.nextNumber = std::max(lab.takes.nextNumber, take.number + 1);
        if (take.number == shown) {
            lab.takes.shown = i;
        }
    }
    LabTake& take = ShownTake(lab);
    PlayKeysIntoTimeline(lab.timeline, take.keys);
    take.keys.clear();
    take.keys.shrink_to_fit();
    lab.timeline.frame = std::clamp<int64_t>(frame, 0, LastFrame(lab.timeline));
    StartLooking(lab);
    ++lab.takes.changes;
}
