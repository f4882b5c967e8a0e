/*
 * Edits the keys of the shown take and plays again only the part of the run the edit can change.
 * Controls are turned into a LabEdit, ApplyLabEdit works out the new keys on a copy, finds the
 * first key that differs, puts the result in a new take and steps the timeline from there until it
 * matches the old run. Undo and redo move pairs of take numbers between two stacks and show the
 * take named. The shown take's live keys and records are in lab.timeline, so they are written back
 * to the take before another is shown. Names and markers go through one text form, and a script
 * whose text changes on disk becomes a new take too.
 */
#include "programs/lab/editor.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "lib/files/printable.h"
#include "lib/keys/key_script.h"
#include "programs/lab/lab.h"
#include "programs/lab/takes.h"

// The position here is the lane number that LabEdit, the editor's cursor and the grid's rows use,
// so the order must match the rows from the top. The x lane has one bit only, so its set and all
// are the same.
const LabEditLane LAB_EDIT_LANE_TABLE[LAB_EDIT_LANES] = {
    {"left", FRAME_KEY_LEFT, FRAME_KEY_LEFT | FRAME_KEY_H},
    {"right", FRAME_KEY_RIGHT, FRAME_KEY_RIGHT | FRAME_KEY_L},
    {"up", FRAME_KEY_UP, FRAME_KEY_UP | FRAME_KEY_K},
    {"down", FRAME_KEY_DOWN, FRAME_KEY_DOWN | FRAME_KEY_J},
    {"x", FRAME_KEY_X, FRAME_KEY_X},
};

namespace {

// The old run ghosted after an edit: this many of its frames at most.
constexpr int64_t GHOST_FRAMES = 600;

// A note holds at most this many characters.
constexpr size_t NOTE_LENGTH = 24;

// Returns false so that a caller can refuse and return in one statement.
bool Refuse(Lab& lab, const std::string& why) {
    lab.message = "no edit: " + why;
    return false;
}

std::string Frames(int64_t first, int64_t last) {
    return first == last ? "frame " + std::to_string(first)
                         : "frames " + std::to_string(first) + "-" + std::to_string(last);
}

// The edited keys, and from which record index on (after) they are the old
// keys shifted by shift frames. False with the reason.
bool EditedKeys(const Lab& lab, const LabEdit& e, std::vector<uint32_t>& keys, int64_t& after,
                int64_t& shift, std::string& why) {
    // The length before the edit: the range checks below need it after keys may have grown. On
    // entry keys is a copy of the old keys and is changed where it stands; after and shift count
    // only when this returns true.
    const int64_t length = int64_t(keys.size());
    const int64_t most = lab.maxFrames;
    // The clamp keeps the table index in range: a lane of 9 is edited as lane 4, the last.
    const LabEditLane& lane = LAB_EDIT_LANE_TABLE[std::clamp(e.lane, 0, LAB_EDIT_LANES - 1)];
    shift = 0;
    switch (e.kind) {
        case EDIT_SET:
        case EDIT_CLEAR:
        case EDIT_TOGGLE: {
            // A toggle is about one frame, so e.last is not read for it.
            const int64_t last = e.kind == EDIT_TOGGLE ? e.first : e.last;
            if (e.first < 1 || last < e.first) {
                why = "frames from 1, the first not after the last";
                return false;
            }
            if (last > most) {
                why = "the lab keeps at most " + std::to_string(most) + " frames";
                return false;
            }
            // Holding a key past the end adds the frames up to it, none held.
            if (e.kind != EDIT_CLEAR && last > length) {
                keys.resize(size_t(last), 0);
            }
            // A clear does not lengthen the take, so it stops at the last key: clearing 90-120 in
            // a take of 100 frames touches 90-100.
            const int64_t to = std::min<int64_t>(last, int64_t(keys.size()));
            bool hold = e.kind == EDIT_SET;
            if (e.kind == EDIT_TOGGLE) {
                // Read after the resize above, so a frame past the old end counts as not held and
                // the toggle holds it.
                hold = (keys[size_t(e.first - 1)] & lane.all) == 0;
            }
            for (int64_t f = e.first; f <= to; ++f) {
                uint32_t& k = keys[size_t(f - 1)];
                // Both bits go before the one is set, so a frame held by the letter ends up held
                // by the arrow alone. That changes the keys even though the lane was held already.
                k = hold ? ((k & ~lane.all) | lane.set) : (k & ~lane.all);
            }
            // Frame f has its keys at index f - 1, so index last is the first frame behind the
            // edit. Setting frames 5-8 gives after = 8, and keys[8] belongs to frame 9.
            after = last;
            return true;
        }
        case EDIT_INSERT:
        case EDIT_PASTE: {
            const int64_t count = e.kind == EDIT_PASTE ? int64_t(e.frames.size()) : e.count;
            // One past the end is allowed: inserting before frame length + 1 appends.
            if (e.first < 1 || e.first > length + 1) {
                why = "frame " + std::to_string(e.first) + " is not in 1-" +
                      std::to_string(length + 1);
                return false;
            }
            if (count < 1) {
                why = e.kind == EDIT_PASTE ? "nothing copied" : "a count from 1";
                return false;
            }
            if (length + count > most) {
                why = "the lab keeps at most " + std::to_string(most) + " frames";
                return false;
            }
            const auto at = keys.begin() + ptrdiff_t(e.first - 1);
            if (e.kind == EDIT_PASTE) {
                keys.insert(at, e.frames.begin(), e.frames.end());
            } else {
                keys.insert(at, size_t(count), 0u);
            }
            // Inserting 3 frames before frame 5 gives after = 7 and shift = 3: the new keys[7] is
            // the old keys[4], the keys frame 5 had.
            after = e.first - 1 + count;
            shift = count;
            return true;
        }
        case EDIT_DELETE: {
            if (e.count < 1 || e.first < 1 || e.first + e.count - 1 > length) {
                // A count below 1 is raised to 1 for the message, so the range named does not run
                // backwards.
                why = Frames(e.first, e.first + std::max<int64_t>(e.count, 1) - 1) +
                      " are not all in the take (" + std::to_string(length) + " frames)";
                return false;
            }
            // The range check above leaves only first = 1 for a count equal to the length, so this
            // is the case of deleting the whole take.
            if (e.count == length) {
                why = "a take keeps one frame at least";
                return false;
            }
            const auto at = keys.begin() + ptrdiff_t(e.first - 1);
            keys.erase(at, at + ptrdiff_t(e.count));
            // Deleting frames 5-7 gives after = 4 and shift = -3: the new keys[4] is the old
            // keys[7], frame 8's.
            after = e.first - 1;
            shift = -e.count;
            return true;
        }
        default:
            why = "unknown edit";
            return false;
    }
}

}  // namespace

// Compares the whole name, capitals included: "left" gives 0 and "Left" gives -1.
int32_t LabEditLaneNamed(const std::string& name) {
    for (int32_t i = 0; i < LAB_EDIT_LANES; ++i) {
        if (name == LAB_EDIT_LANE_TABLE[i].name) {
            return i;
        }
    }
    return -1;
}

bool ApplyLabEdit(Lab& lab, const LabEdit& edit, bool inPlace) {
    LabTimeline& timeline = lab.timeline;
    // A copy, so that a refused edit leaves the timeline as it was.
    std::vector<uint32_t> keys = timeline.keys;
    int64_t after = 0, shift = 0;
    if (std::string why; !EditedKeys(lab, edit, keys, after, shift, why)) {
        return Refuse(lab, why);
    }
    const std::vector<uint32_t>& old = timeline.keys;
    // The number of leading keys that are the same, which is also the index of the last record
    // both runs share, since record 0 stands before any key. An edit that first changes frame 5
    // gives fork = 4.
    size_t fork = 0;
    while (fork < keys.size() && fork < old.size() && keys[fork] == old[fork]) {
        ++fork;
    }
    // Both lists must be used up: a take that only grew or shrank at its end has no differing key,
    // yet is an edit.
    if (fork == keys.size() && fork == old.size()) {
        return Refuse(lab, "the keys are as they were");
    }
    const int64_t shownBefore = timeline.frame;
    LabEditResult& result = lab.editor.last;
    const int32_t before = ShownTake(lab).number;
    if (inPlace) {
        LabTake& take = ShownTake(lab);
        // A drag may go left of where its press began, which moves the first differing frame back.
        // The smaller value keeps the fork and the first edited frame true for the whole drag;
        // before, the ghost and the undo step stay those of the press.
        take.fork = std::min<int64_t>(take.fork, int64_t(fork));
        result.firstEdited = std::min<int64_t>(result.firstEdited, int64_t(fork) + 1);
    } else {
        // The take as it was stays whole under its number; the edit is a new
        // take that shares its frames up to the first one edited.
        LabTake& was = ShownTake(lab);
        // The keys being shown are the timeline's, so they are stored in the take before it stops
        // being the shown one. Undo needs them to bring it back.
        was.keys = timeline.keys;
        was.frame = shownBefore;
        LabTake take;
        take.number = lab.takes.nextNumber++;
        take.parent = was.number;
        take.fork = int64_t(fork);
        take.name = was.name;
        take.markers = was.markers;
        lab.takes.list.push_back(std::move(take));
        // From here on ShownTake gives the new take, which is why the old number was put in before
        // earlier and the undo step is made after this line.
        lab.takes.shown = lab.takes.list.size() - 1;
        lab.editor.undo.push_back({before, ShownTake(lab).number, shownBefore});
        // A new edit starts another branch, so the steps undone can't be redone. Their takes are
        // not removed from the list here.
        lab.editor.redo.clear();
        result = LabEditResult{};
        result.before = before;
        result.firstEdited = int64_t(fork) + 1;
        // The ghost starts at the last shared record, so its path leaves the new one where the two
        // runs part.
        result.ghostFirst = int64_t(fork);
    }
    result.after = ShownTake(lab).number;
    ++lab.takes.changes;

    // Played again from the record before the first frame edited, until
    // the run meets the old one: the same record where the keys ahead are
    // the old keys; from there on the old run is the new one.
    std::vector<Player> oldRecords = std::move(timeline.records);
    std::vector<int64_t> oldLandings = std::move(timeline.landingSounds);
    const int64_t oldLast = int64_t(oldRecords.size()) - 1;
    // Records 0 to fork are kept, fork + 1 of them: with fork = 4, records 0-4 stay and frame 5 is
    // the first one played. The landing sounds have one entry for each record and are cut alike.
    timeline.records.assign(oldRecords.begin(), oldRecords.begin() + ptrdiff_t(fork) + 1);
    timeline.landingSounds.assign(oldLandings.begin(), oldLandings.begin() + ptrdiff_t(fork) + 1);
    // Must come before the loop, which plays from the timeline's keys. The name old refers to
    // those same keys, so it no longer means the old ones after this.
    timeline.keys.swap(keys);
    timeline.records.reserve(timeline.keys.size() + 1);
    timeline.landingSounds.reserve(timeline.keys.size() + 1);
    const int64_t newLast = int64_t(timeline.keys.size());
    int64_t meets = -1;
    // At the top of a pass record g is the newest one; if the runs don't meet there,
    // PlayNextRecord adds record g + 1 for the next pass.
    for (int64_t g = int64_t(fork); g < newLast; ++g) {
        // The old run's index for the same place: after 3 frames inserted before frame 5, record 7
        // is compared with the old record 4.
        const int64_t og = g - shift;
        // Equal records are not enough. The keys ahead must be the old ones (g >= after) and as
        // many frames must remain in both runs, or the old tail would not fit. The index checks
        // come before the records are read.
        if (g >= after && og >= 0 && og <= oldLast && newLast - g == oldLast - og &&
            oldRecords[size_t(og)] == timeline.records[size_t(g)]) {
            // The old tail's landing values go on from the old value at og, so they are moved to
            // go on from the new one: 3 here against 2 there adds 1 to each value copied.
            const int64_t delta = timeline.landingSounds[size_t(g)] - oldLandings[size_t(og)];
            timeline.records.insert(timeline.records.end(), oldRecords.begin() + ptrdiff_t(og) + 1,
                                    oldRecords.end());
            for (int64_t o = og + 1; o <= oldLast; ++o) {
                timeline.landingSounds.push_back(oldLandings[size_t(o)] + delta);
            }
            meets = g;
            break;
        }
        PlayNextRecord(timeline);
    }
    // With fork = 4 and the runs meeting at 60, frames 5-60 were played: 56.
    result.played = (meets >= 0 ? meets : newLast) - int64_t(fork);
    result.meets = meets;
    result.differs = -1;
    // Compares the same frame numbers, with no shift, and starts behind the shared part. A frame
    // that only one of the runs has counts as a difference; those tests come first and keep both
    // indexes in range.
    for (int64_t f = int64_t(fork) + 1; f <= std::max(newLast, oldLast); ++f) {
        if (f > newLast || f > oldLast || timeline.records[size_t(f)] != oldRecords[size_t(f)]) {
            result.differs = f;
            break;
        }
    }
    if (!inPlace) {
        // The ghost ends where the old run ends, where the runs meet, or 600 frames behind the
        // fork, whichever is first. The meeting point is turned back into the old run's frames by
        // taking off the shift.
        const int64_t ghostLast =
            std::min({oldLast, meets >= 0 ? meets - shift : oldLast, int64_t(fork) + GHOST_FRAMES});
        // The meeting point can lie before the fork in the old run's frames. Insert 3 empty frames
        // before frame 5 where 5-10 are empty already: the keys first differ at index 10, and
        // meeting there is old record 7. Taking the larger keeps the range from running backwards.
        result.ghost.assign(oldRecords.begin() + ptrdiff_t(fork),
                            oldRecords.begin() + ptrdiff_t(std::max<int64_t>(ghostLast, fork)) + 1);
    }
    // A delete may have left fewer frames than the one that was shown.
    timeline.frame = std::clamp<int64_t>(shownBefore, 0, newLast);
    lab.replaying = true;
    lab.livePastEnd = false;
    lab.looking = true;

    std::string message = "take " + std::to_string(result.after) + " (from take " +
                          std::to_string(result.before) + "): ";
    if (result.differs < 0) {
        message += "the run is the old one";
    } else {
        message += "differs from frame " + std::to_string(result.differs) + ", ";
        message += meets < 0    ? "never meets the old run again"
                   : shift == 0 ? "meets the old run again at frame " + std::to_string(meets)
                                : "meets the old run again at frame " + std::to_string(meets) +
                                      " (its frame " + std::to_string(meets - shift) + ")";
    }
    lab.message = message;
    return true;
}

bool UndoLabEdit(Lab& lab) {
    LabEditor& editor = lab.editor;
    if (editor.undo.empty()) {
        lab.message = "nothing to undo";
        return false;
    }
    // Copied, because pop_back below destroys the stack's own entry.
    const LabEditStep step = editor.undo.back();
    // The step is taken off only once the take is shown. If it can't be shown, the older steps are
    // dropped along with it.
    if (!ShowTake(lab, step.before, step.frame)) {
        editor.undo.clear();
        lab.message = "take " + std::to_string(step.before) + " had no frames";
        return false;
    }
    editor.undo.pop_back();
    editor.redo.push_back(step);
    lab.message = "undo: take " + std::to_string(step.before) + " again (take " +
                  std::to_string(step.after) + " kept)";
    return true;
}

bool RedoLabEdit(Lab& lab) {
    LabEditor& editor = lab.editor;
    if (editor.redo.empty()) {
        lab.message = "nothing to redo";
        return false;
    }
    const LabEditStep step = editor.redo.back();
    editor.redo.pop_back();
    // step.frame is the frame shown when the edit was made, so undo and redo both come back to the
    // same place.
    ShowTake(lab, step.after, step.frame);
    editor.undo.push_back(step);
    lab.message = "redo: take " + std::to_string(step.after) + " again";
    return true;
}

bool LabSelection(const Lab& lab, int64_t& first, int64_t& last) {
    const LabEditor& editor = lab.editor;
    if (editor.selectFirst > 0) {
        // The ends may be stored in either order, as a selection can be drawn leftwards. They are
        // sorted here, so a caller gets first <= last: 12 and 5 become 5-12.
        first = std::min(editor.selectFirst, editor.selectLast);
        last = std::max(editor.selectFirst, editor.selectLast);
        return true;
    }
    first = last = lab.timeline.frame;
    return first > 0;
}

void SetLabMarker(Lab& lab, int64_t frame, const std::string& note) {
    // Goes through the same line reader as a script, so a typed note is cleaned, replaces one at
    // its frame, or removes it when empty, by one set of rules. Frame 12 and "jump" become "#
    // marker 12: jump".
    ReadTakeNoteLine("# marker " + std::to_string(frame) + ": " + note, ShownTake(lab));
    ++lab.takes.changes;
}

namespace {

// An edit over the selection (or the shown frame).
bool EditSelection(Lab& lab, int32_t kind) {
    int64_t first = 0, last = 0;
    if (!LabSelection(lab, first, last)) {
        return Refuse(lab, "frame 0 has no keys: select frames or show one");
    }
    // The edit is filled in for all kinds and EditedKeys reads the fields its kind needs. With
    // 10-14 selected, an insert puts 5 empty frames before frame 10, while a paste uses the size
    // of the copied frames instead of count.
    LabEdit edit;
    edit.kind = kind;
    edit.lane = lab.editor.lane;
    edit.first = first;
    edit.last = last;
    edit.count = last - first + 1;
    if (kind == EDIT_PASTE) {
        edit.frames = lab.editor.copied;
    }
    const bool done = ApplyLabEdit(lab, edit);
    // The selected frame numbers now belong to the frames that moved up, so the selection is
    // dropped; a refused delete keeps it.
    if (done && kind == EDIT_DELETE) {
        lab.editor.selectFirst = lab.editor.selectLast = 0;
    }
    return done;
}

}  // namespace

bool LabEditorControl(Lab& lab, int32_t control, bool down) {
    LabEditor& editor = lab.editor;
    if (!lab.drawings.editor) {
        return false;
    }
    // These range tests rest on the order of the control values: the arrows must lie together, and
    // so must the block from CONTROL_S to CONTROL_EQUALS.
    const bool arrow = control >= CONTROL_ARROW_LEFT && control <= CONTROL_ARROW_DOWN;
    const bool mine = (arrow && lab.paused) || control == CONTROL_RETURN ||
                      (control >= CONTROL_S && control <= CONTROL_EQUALS);
    if (!mine) {
        return false;
    }
    // A release does nothing but is still reported as the editor's, as its press was.
    if (!down) {
        return true;
    }
    switch (control) {
        case CONTROL_ARROW_UP:
        case CONTROL_ARROW_DOWN:
            // Going up adds one less than the number of lanes, so the remainder is never taken of
            // a negative number: from lane 0, (0 + 4) % 5 is lane 4.
            editor.lane = (editor.lane + (control == CONTROL_ARROW_UP ? LAB_EDIT_LANES - 1 : 1)) %
                          LAB_EDIT_LANES;
            break;
        case CONTROL_ARROW_LEFT:
        case CONTROL_ARROW_RIGHT:
            SeekFrame(lab, lab.timeline.frame + (control == CONTROL_ARROW_LEFT ? -1 : 1));
            break;
        case CONTROL_RETURN:
            if (lab.timeline.frame == 0) {
                Refuse(lab, "frame 0 has no keys");
            } else {
                LabEdit edit;
                edit.kind = EDIT_TOGGLE;
                edit.lane = editor.lane;
                // Return works on the shown frame even when frames are selected.
                edit.first = edit.last = lab.timeline.frame;
                ApplyLabEdit(lab, edit);
            }
            break;
        case CONTROL_S:
            EditSelection(lab, EDIT_SET);
            break;
        case CONTROL_C:
            EditSelection(lab, EDIT_CLEAR);
            break;
        case CONTROL_DELETE:
            EditSelection(lab, EDIT_DELETE);
            break;
        case CONTROL_INSERT:
            EditSelection(lab, EDIT_INSERT);
            break;
        case CONTROL_V:
            EditSelection(lab, EDIT_PASTE);
            break;
        case CONTROL_B: {
            int64_t first = 0, last = 0;
            const int64_t length = LastFrame(lab.timeline);
            // A selection may reach past the take's end, as a column of several frames can. The
            // part past it is cut off, and one that lies wholly past it copies nothing and leaves
            // the earlier copy.
            if (LabSelection(lab, first, last) && first <= length) {
                last = std::min(last, length);
                editor.copied.assign(lab.timeline.keys.begin() + ptrdiff_t(first - 1),
                                     lab.timeline.keys.begin() + ptrdiff_t(last));
                lab.message = "copied " + Frames(first, last);
            }
            break;
        }
        case CONTROL_Z:
            UndoLabEdit(lab);
            break;
        case CONTROL_Y:
            RedoLabEdit(lab);
            break;
        case CONTROL_N:
            // While this is set, LabEditorTypeNote takes the keys.
            editor.typingNote = true;
            editor.note.clear();
            break;
        case CONTROL_LEFT_BRACKET:
        case CONTROL_RIGHT_BRACKET: {
            const int64_t frame = std::max<int64_t>(1, lab.timeline.frame);
            // The left bracket starts a new selection at the shown frame. The right one moves the
            // end of the selection there is, or starts one when there is none.
            if (control == CONTROL_LEFT_BRACKET || editor.selectFirst == 0) {
                editor.selectFirst = frame;
            }
            editor.selectLast = frame;
            // At frame 0 the left bracket drops the selection, while the right one treats frame 0
            // as frame 1.
            if (control == CONTROL_LEFT_BRACKET && editor.selectFirst == editor.selectLast &&
                lab.timeline.frame == 0) {
                editor.selectFirst = editor.selectLast = 0;
            }
            break;
        }
        case CONTROL_MINUS:
            // Doubling and halving from 1 keeps the zoom a power of two: 64 stays 64, and 1 / 2 =
            // 0 is raised to 1.
            editor.zoom = std::min(editor.zoom * 2, LAB_GRID_MOST_ZOOM);
            break;
        case CONTROL_EQUALS:
            editor.zoom = std::max(editor.zoom / 2, 1);
            break;
        default:
            break;
    }
    return true;
}

bool LabEditorTypeNote(Lab& lab, int32_t keyCode) {
    LabEditor& editor = lab.editor;
    if (!editor.typingNote) {
        return false;
    }
    const bool letter = keyCode >= 'A' && keyCode <= 'Z';
    const bool digit = keyCode >= '0' && keyCode <= '9';
    if (letter || digit || keyCode == KEY_SPACE || keyCode == KEY_MINUS) {
        // A full note still takes the key, so it does not go on to do something else.
        if (editor.note.size() < NOTE_LENGTH) {
            editor.note += letter                 ? char(keyCode - 'A' + 'a')
                           : digit                ? char(keyCode)
                           : keyCode == KEY_SPACE ? ' '
                                                  : '-';
        }
        return true;
    }
    if (keyCode == KEY_BACKSPACE) {
        if (!editor.note.empty()) {
            editor.note.pop_back();
        }
        return true;
    }
    // Whatever key is left ends the typing, but only Return goes on to set the marker. It goes at
    // the frame shown now, which need not be the one shown when typing began.
    editor.typingNote = false;
    if (keyCode == KEY_RETURN) {
        SetLabMarker(lab, lab.timeline.frame, editor.note);
        lab.message =
            editor.note.empty()
                ? "marker at frame " + std::to_string(lab.timeline.frame) + " removed"
                : "marker at frame " + std::to_string(lab.timeline.frame) + ": " + editor.note;
    }
    return true;
}

std::string CleanNote(const std::string& text) {
    std::string clean;
    for (char c : text) {
        // Line breaks are dropped too, which keeps a note on its one line. Bytes outside ASCII
        // fail one of the two tests whether char is signed or not. Spaces at the start count
        // towards the 60, as they are cut only afterwards.
        if (c >= 32 && c <= 126 && clean.size() < 60) {
            clean += c;
        }
    }
    const size_t from = clean.find_first_not_of(' ');
    if (from == std::string::npos) {
        return "";
    }
    return clean.substr(from, clean.find_last_not_of(' ') - from + 1);
}

std::string TakeNoteLines(const LabTake& take) {
    // The prefixes must stay as ReadTakeNoteLine looks for them, since it cuts the lines at fixed
    // positions.
    std::string lines;
    if (!take.name.empty()) {
        lines += "# name: " + take.name + "\n";
    }
    for (const LabMarker& m : take.markers) {
        lines += "# marker " + std::to_string(m.frame) + ": " + m.note + "\n";
    }
    return lines;
}

bool ReadTakeNoteLine(const std::string& line, LabTake& take) {
    if (line.rfind("# name: ", 0) == 0) {
        take.name = CleanNote(line.substr(8));
        return true;
    }
    if (line.rfind("# marker ", 0) != 0) {
        return false;
    }
    // The search starts behind the 9 characters of "# marker ", and the first ": " ends the
    // number, so a note may hold ": " itself. In "# marker 12: jump" the colon is at 11, the
    // number is characters 9-10 and the note starts at 13.
    const size_t colon = line.find(": ", 9);
    int64_t frame = 0;
    if (colon == std::string::npos || !ParseFrameNumber(line.substr(9, colon - 9), frame)) {
        return false;
    }
    const std::string note = CleanNote(line.substr(colon + 2));
    // Taking out the old marker first leaves one at most for a frame, and makes an empty note a
    // removal.
    std::erase_if(take.markers, [frame](const LabMarker& m) { return m.frame == frame; });
    if (!note.empty()) {
        take.markers.push_back({frame, note});
        std::sort(take.markers.begin(), take.markers.end(),
                  [](const LabMarker& a, const LabMarker& b) { return a.frame < b.frame; });
    }
    return true;
}

bool CheckLabScript(Lab& lab) {
    if (lab.scriptPath.empty()) {
        return false;
    }
    std::ifstream in(lab.scriptPath);
    std::ostringstream read;
    read << in.rdbuf();
    if (!in) {
        return false;  // gone or being written: the next look reads it
    }
    const std::string text = read.str();
    const bool first = !lab.scriptRead;
    lab.scriptRead = true;
    if (first || text == lab.scriptText) {
        lab.scriptText = text;
        return false;
    }
    // Kept before the parse, so a bad script is reported once and not tried again until its text
    // changes.
    lab.scriptText = text;
    std::istringstream lines(text);
    KeyScript script;
    if (std::string error; !ParseKeyScript(lines, script, error)) {
        lab.message = "script " + Printable(lab.scriptPath) + " not read again: " + error;
        return false;
    }
    // Both are read before NewTake, which changes the take shown.
    const int64_t frame = lab.timeline.frame;
    const int32_t before = ShownTake(lab).number;
    NewTake(lab);
    for (const ScriptRun& run : script.runs) {
        // A script longer than the lab's limit is cut at maxFrames, in the middle of a run if need
        // be.
        for (int64_t i = 0; i < run.count && LastFrame(lab.timeline) < lab.maxFrames; ++i) {
            StepForward(lab.timeline, run.keys);
        }
    }
    lab.timeline.frame = std::min(frame, LastFrame(lab.timeline));
    lab.replaying = true;
    // The file holds the new take now; the old one is kept as unsaved.
    MarkShownTakeSaved(lab, lab.scriptPath);
    LabTake& take = ShownTake(lab);
    // The text is gone through a second time for the names and markers, which must go into the
    // take just made; lines that are not notes are passed over.
    std::istringstream notes(text);
    for (std::string line; std::getline(notes, line);) {
        ReadTakeNoteLine(line, take);
    }
    ++lab.takes.changes;
    lab.message = "script read again: take " + std::to_string(take.number) + " (take " +
                  std::to_string(before) + " kept)";
    return true;
}
