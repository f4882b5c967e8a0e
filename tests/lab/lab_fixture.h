// What the lab's tests share: a lab on the null backend whose held keys a
// test sets, records compared field by field, a fresh run of keys, and the
// trace tool's CSV of a script file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "game/player/game.h"
#include "lib/keys/frame_keys.h"
#include "lib/keys/key_script.h"
#include "platform/null/null_backend.h"
#include "platform/platform.h"
#include "programs/lab/lab.h"

inline std::vector<int32_t> Fields(const Player& p) {
    return {p.state,     p.prevState, p.facing,    p.counter,      p.running,
            p.jumpLatch, p.jumpPhase, p.jumpStart, p.fullRiseDone, p.hopIndex,
            p.hopReset,  p.cellX,     p.cellY,     p.cellW,        p.cellH};
}

inline void ExpectSameRecord(const Player& a, const Player& b, int64_t frame) {
    EXPECT_EQ(Fields(a), Fields(b)) << "frame " << frame;
    EXPECT_EQ(a.x, b.x) << "frame " << frame;
    EXPECT_EQ(a.y, b.y) << "frame " << frame;
}

// The records of a fresh run of the game on these keys, from the start.
inline std::vector<Player> FreshRun(const std::vector<uint32_t>& keys) {
    Game game;
    ScriptedKeys scripted;
    ConnectScriptedKeys(game, scripted);
    std::vector<Player> records = {game.player};
    for (uint32_t k : keys) {
        scripted.current = k;
        UpdatePlayer(game);
        records.push_back(game.player);
    }
    return records;
}

inline KeyScript ScriptOf(const std::string& text) {
    std::istringstream in(text);
    KeyScript script;
    std::string error;
    EXPECT_TRUE(ParseKeyScript(in, script, error)) << error;
    return script;
}

// A lab with no window whose held keys the test sets, counting landing
// sounds.
struct LabTest : testing::Test {
    Lab lab;
    ScriptedKeys held;
    int64_t landingsHeard = 0;

    void SetUp() override {
        NullReset();
        Game reader;
        ConnectScriptedKeys(reader, held);
        NullUseKeys(reader.keys);
        lab.live = LiveKeyReader();
        lab.sound = SoundSeam{[](void* c) { ++*static_cast<int64_t*>(c); }, &landingsHeard};
        StartLab(lab, KeyScript{});
        // The tests play from the start with no key as a script's frames of
        // "-"; the wait for a first key has its own test.
        lab.waitsForFirstKey = false;
    }
    void TearDown() override { NullReset(); }

    void Hold(uint32_t keys) { held.current = keys; }
    void Press(int32_t control) {
        LabControl(lab, control, true);
        LabControl(lab, control, false);
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            LabTick(lab);
        }
    }
    const Player& Shown() const { return lab.timeline.records[size_t(lab.timeline.frame)]; }

    void ExpectKeptFramesAreAFreshRun() {
        const std::vector<Player> fresh = FreshRun(lab.timeline.keys);
        ASSERT_EQ(fresh.size(), lab.timeline.records.size());
        for (size_t f = 0; f < fresh.size(); ++f) {
            ExpectSameRecord(lab.timeline.records[f], fresh[f], int64_t(f));
        }
    }
};

// The CSV kestrel-trace prints for a script file.
inline std::vector<std::string> TraceRows(const std::string& scriptPath) {
    const std::string command =
        std::string(KESTREL_BUILD_DIR) + "/kestrel-trace '" + scriptPath + "'";
    std::vector<std::string> rows;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return rows;
    }
    std::string text;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        text.append(buffer, got);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        rows.push_back(line);
    }
    return rows;
}

inline std::vector<std::string> Split(const std::string& row) {
    std::vector<std::string> cells;
    std::istringstream in(row);
    for (std::string cell; std::getline(in, cell, ',');) {
        cells.push_back(cell);
    }
    return cells;
}

// Saves the shown take to path and expects kestrel-trace's CSV of the file
// to be the lab's records, row for row.
inline void ExpectTraceRowsAreTheRecords(Lab& lab, const std::string& path) {
    lab.savePath = path;
    ASSERT_TRUE(SaveLabScript(lab)) << lab.message;
    const std::vector<std::string> rows = TraceRows(path);
    ASSERT_EQ(rows.size(), lab.timeline.records.size() + 1);  // and the header
    for (size_t f = 0; f < lab.timeline.records.size(); ++f) {
        const Player& p = lab.timeline.records[f];
        const int64_t sound =
            f == 0 ? 0 : lab.timeline.landingSounds[f] - lab.timeline.landingSounds[f - 1];
        const std::vector<std::string> cells = Split(rows[f + 1]);
        ASSERT_EQ(cells.size(), 17u) << rows[f + 1];
        const std::vector<std::string> expected = {
            std::to_string(f),           std::to_string(p.state),
            std::to_string(p.prevState), std::to_string(p.facing),
            std::to_string(p.counter),   std::to_string(p.running),
            std::to_string(p.jumpLatch), std::to_string(p.jumpPhase),
            std::to_string(p.jumpStart), std::to_string(p.fullRiseDone),
            std::to_string(p.hopIndex),  std::to_string(p.hopReset)};
        ASSERT_EQ(std::vector<std::string>(cells.begin(), cells.begin() + 12), expected)
            << rows[f + 1];
        ASSERT_EQ(std::strtof(cells[12].c_str(), nullptr), p.x) << rows[f + 1];
        ASSERT_EQ(std::strtof(cells[13].c_str(), nullptr), p.y) << rows[f + 1];
        ASSERT_EQ(cells[14], std::to_string(p.cellX));
        ASSERT_EQ(cells[15], std::to_string(p.cellY));
        ASSERT_EQ(cells[16], std::to_string(sound)) << rows[f + 1];
    }
}
