// The state handlers, each defined in its state's file; the state table and
// standing (which hands a new run or jump its first frame) call them.
#pragma once

struct Game;

void UpdateStanding(Game& game);  // stand.cpp
void RunRight(Game& game);        // run.cpp
void RunLeft(Game& game);         // run.cpp
void UpdateJump(Game& game);      // jump.cpp
void UpdateLadder(Game& game);    // ladder.cpp
