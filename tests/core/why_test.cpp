// The answers that say why: the reason a tile cannot be stood on, the
// nearest standing place, and the tricks of the rules a route uses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/player/stage.h"
#include "lib/keys/frame_keys.h"
#include "lib/sim/reach.h"
#include "lib/sim/route_plan.h"
#include "lib/sim/route_search.h"
#include "lib/sim/route_tricks.h"
#include "lib/sim/standing_change.h"
#include "lib/sim/why_unreachable.h"

namespace {

struct Held {
    int32_t count;
    uint32_t keys;
};

std::vector<uint32_t> Keys(std::initializer_list<Held> runs) {
    std::vector<uint32_t> frames;
    for (const Held& h : runs) {
        frames.insert(frames.end(), size_t(h.count), h.keys);
    }
    return frames;
}

constexpr uint32_t X = FRAME_KEY_X, RIGHT = FRAME_KEY_RIGHT, UP = FRAME_KEY_UP;
const Player GAME_START{};  // the record the game starts from

// The whole search from the game's start, with 18 and with 32 key choices,
// made once for the cases that need every record.
struct WholeSearch : testing::Test {
    static const RouteSearchResult& Plain() {
        static const RouteSearchResult result = SearchRoutes({});
        return result;
    }
    static const RouteSearchResult& AllKeys() {
        static const RouteSearchResult result = [] {
            RouteSearchOptions options;
            options.keys = ROUTE_KEYS_ALL;
            return SearchRoutes(options);
        }();
        return result;
    }
};

// What the stage alone proves, tile by tile.
TEST(WhyUnreachable, TheStagesReasons) {
    struct Case {
        int32_t column, row;
        UnreachableKind kind;
    };
    const Case cases[] = {
        {9, 12, WHY_NO_FIT},            // the blocks of row 10 leave 32 pixels
        {0, 12, WHY_FOOT_NEVER_THERE},  // x 0 puts the foot in column 1
        {5, 5, WHY_NO_SURFACE},         // empty
        {3, 13, WHY_NO_SURFACE},        // ground under the floor's blocks
        {3, 12, WHY_UNPROVEN},          // the floor: nothing in the way
        {12, 3, WHY_UNPROVEN},          // the ladder's top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        EXPECT_EQ(StageReason(c.column, c.row, DEFAULT_TUNING).kind, c.kind);
    }
    const UnreachableReason fit = StageReason(9, 12, DEFAULT_TUNING);
    EXPECT_EQ(fit.boxHeight, 56);
    EXPECT_EQ(fit.gap, 32);
    EXPECT_EQ(fit.gapRow, 10);
    EXPECT_EQ(fit.text,
              "the hit box (56 pixels high) does not fit the 32-pixel gap between tile 9,12 and "
              "the block 9,10 above it");
    // A hit box 24 pixels high fits under the blocks.
    Tuning short_ = DEFAULT_TUNING;
    short_.collision.hitTop = 36;
    EXPECT_EQ(StageReason(9, 12, short_).kind, WHY_UNPROVEN);
}

// With a rise of a few pixels the block of row 8 is above every jump: the
// search's highest foot in its column is the floor less the highest apex
// any jump from the start reaches.
TEST(WhyUnreachable, ATileAboveEveryApexSaysByHowMuch) {
    Tuning low = DEFAULT_TUNING;
    low.jump.fullRise = MakeStepTable({3, 3, 2});
    low.jump.hopRise = MakeStepTable({1});
    RouteSearchOptions options;
    options.tuning = &low;
    const RouteSearchResult result = SearchRoutes(options);
    ASSERT_TRUE(result.complete);
    ReachOptions reach;
    reach.tuning = &low;
    float apex = GAME_START.y;
    for (const ReachPath& path : ComputeReach(GAME_START, reach)) {
        for (const PathPoint& p : path.points) {
            apex = std::min(apex, p.y);
        }
    }
    const int32_t height = int32_t(GAME_START.y - apex);
    ASSERT_GT(height, 0);
    const UnreachableReason why = WhyUnreachable(result, 7, 8, low);
    EXPECT_EQ(why.kind, WHY_TOO_HIGH);
    // The floor's foot is at y 384, the block's top at 256.
    EXPECT_EQ(why.shortBy, 384 - height - 256);
    EXPECT_NE(why.text.find(std::to_string(why.shortBy) + " pixels below the tile's top"),
              std::string::npos)
        << why.text;
    EXPECT_EQ(WhyUnreachable(result, 3, 12, low).kind, WHY_REACHED);
    EXPECT_EQ(WhyUnreachableEverywhere(result, low).tiles[8][7].shortBy, why.shortBy);
}

TEST_F(WholeSearch, AMidAirTileIsStoodOnOnlyWithBothDirections) {
    ASSERT_TRUE(Plain().complete);
    ASSERT_EQ(Plain().tiles[3][2].frame, -1);
    const UnreachableReason why = WhyUnreachable(Plain(), 2, 3, DEFAULT_TUNING, &AllKeys());
    EXPECT_EQ(why.kind, WHY_BOTH_DIRECTIONS);
    EXPECT_EQ(why.frames, AllKeys().tiles[3][2].frame);
    EXPECT_GT(why.frames, 0);
    // Without the 32-choice search, all the stage says is that it is empty.
    EXPECT_EQ(WhyUnreachable(Plain(), 2, 3, DEFAULT_TUNING).kind, WHY_NO_SURFACE);
}

// The map's reasons are the one tile's, everywhere: 9,12 has no room, 2,3
// is stood on only with both directions held, 0,12 is left of every foot,
// 5,5 is empty, and the floor's 3,12 is stood on.
TEST_F(WholeSearch, TheMapsReasonsAreEachTilesOwn) {
    const UnreachableMap map = WhyUnreachableEverywhere(Plain(), DEFAULT_TUNING, &AllKeys());
    for (int32_t row = 0; row < STAGE_ROWS; ++row) {
        for (int32_t column = 0; column < STAGE_COLUMNS; ++column) {
            const UnreachableReason one =
                WhyUnreachable(Plain(), column, row, DEFAULT_TUNING, &AllKeys());
            EXPECT_EQ(map.tiles[row][column].kind, one.kind) << column << "," << row;
            EXPECT_EQ(map.tiles[row][column].text, one.text) << column << "," << row;
        }
    }
    const struct {
        int32_t column, row;
        UnreachableKind kind;
        char letter;
    } cases[] = {{9, 12, WHY_NO_FIT, 'F'},
                 {2, 3, WHY_BOTH_DIRECTIONS, 'B'},
                 {0, 12, WHY_FOOT_NEVER_THERE, 'C'},
                 {5, 5, WHY_NO_SURFACE, 'S'},
                 {3, 12, WHY_REACHED, ' '}};
    for (const auto& c : cases) {
        EXPECT_EQ(map.tiles[c.row][c.column].kind, c.kind) << c.column << "," << c.row;
        EXPECT_EQ(UnreachableLetter(c.kind), c.letter);
    }
}

// The nearest standing place is the nearest of every standing record, not
// of each tile's first: for tile 9,12 a later record stands 15 pixels from
// it on tile 8,12 (the first stands 32 away).
TEST_F(WholeSearch, TheNearestPlaceIsTheNearestOfEveryStandingRecord) {
    struct Case {
        int32_t column, row;
        double distance;
    };
    for (const Case& c : {Case{9, 12, 15.0}, Case{0, 2, 1.0}}) {
        RouteGoal goal;
        goal.tile = true;
        goal.column = c.column;
        goal.row = c.row;
        const StandingPlace place = NearestStandingPlace(Plain(), goal);
        EXPECT_EQ(place.distance, c.distance);
        double best = std::numeric_limits<double>::infinity();
        int32_t frames = -1;
        for (size_t f = 0; f < Plain().levels.size(); ++f) {
            for (const PackedRecord packed : Plain().levels[f].records) {
                const Player p = UnpackRecord(packed);
                int32_t column = 0, row = 0;
                if (!StandingTile(p, column, row)) {
                    continue;
                }
                const RouteFoot foot = FootOf(p);
                const double left = c.column * TILE_SIZE, top = c.row * TILE_SIZE;
                const double dx = std::max({left - foot.x, 0.0, foot.x - (left + TILE_SIZE - 1)});
                const double dy = std::max({top - foot.y, 0.0, foot.y - (top + TILE_SIZE - 1)});
                if (std::hypot(dx, dy) < best) {
                    best = std::hypot(dx, dy);
                    frames = int32_t(f);
                }
            }
        }
        EXPECT_EQ(place.distance, best);
        EXPECT_EQ(place.node.frame, frames);
        const Player p = RecordAt(Plain(), place.node);
        int32_t column = 0, row = 0;
        ASSERT_TRUE(StandingTile(p, column, row));
        EXPECT_EQ(column, place.column);
        EXPECT_EQ(row, place.row);
    }
}

// The start stands over tiles 0,12 and 1,12; its foot is in 1,12.
TEST(WhyUnreachable, TheTilesUnderTheStartAreStoodOnAtTheStart) {
    EXPECT_TRUE(StartStandsOver(GAME_START, 0, 12, DEFAULT_TUNING));
    EXPECT_TRUE(StartStandsOver(GAME_START, 1, 12, DEFAULT_TUNING));
    EXPECT_FALSE(StartStandsOver(GAME_START, 2, 12, DEFAULT_TUNING));
    EXPECT_FALSE(StartStandsOver(GAME_START, 0, 11, DEFAULT_TUNING));
}

// A map and a comparison count those tiles as a goal of them does: in 0
// frames, also where a foot gets in only later (x 372: the foot in 12,12,
// the box over 13,12, which the foot reaches walking right).
TEST(WhyUnreachable, AMapCountsTheStartsTilesInZeroFrames) {
    RouteSearchOptions options;
    options.start = GAME_START;
    options.start.x = 372.0f;
    options.maxFrames = 12;
    options.threads = 2;
    RouteSearchResult result = SearchRoutes(options);
    ASSERT_TRUE(result.error.empty()) << result.error;
    ASSERT_GT(result.tiles[12][13].frame, 0);
    EXPECT_EQ(StandingFramesOf(result, DEFAULT_TUNING).frames[12][13], 0);
    EXPECT_EQ(StandingFramesOf(result, DEFAULT_TUNING).frames[12][14], result.tiles[12][14].frame);
    CountStartTiles(result, DEFAULT_TUNING);
    EXPECT_EQ(result.tiles[12][13].frame, 0);
    EXPECT_EQ(result.tiles[12][12].frame, 0);
    EXPECT_EQ(result.tiles[12][11].frame, StandingFramesOf(result, DEFAULT_TUNING).frames[12][11]);
}

bool Uses(const std::vector<RouteTrick>& tricks, RouteTrickKind kind, int32_t frame = -1) {
    for (const RouteTrick& t : tricks) {
        if (t.kind == kind && (frame < 0 || (t.first <= frame && frame <= t.last))) {
            return true;
        }
    }
    return false;
}

// Each trick in a route that uses it, at its frame, and not in one that
// does not.
TEST(RouteTricks, EachIsFoundWhereUsedAndOnlyThere) {
    // The route to the ladder the route tool finds, then up and X: a let-go.
    const std::vector<uint32_t> toLadder = Keys({{1, X},
                                                 {73, RIGHT},
                                                 {7, X | RIGHT},
                                                 {3, 0},
                                                 {8, RIGHT},
                                                 {5, X | RIGHT},
                                                 {20, RIGHT},
                                                 {1, 0},
                                                 {6, RIGHT},
                                                 {1, 0},
                                                 {1, UP}});
    std::vector<uint32_t> letGo = toLadder, climb = toLadder;
    const std::vector<uint32_t> x = Keys({{5, UP}, {1, X}, {20, 0}}), up = Keys({{26, UP}});
    letGo.insert(letGo.end(), x.begin(), x.end());
    climb.insert(climb.end(), up.begin(), up.end());
    struct Case {
        const char* name;
        std::vector<uint32_t> keys;
        RouteTrickKind kind;
        int32_t frame;  // -1: not used
    };
    const Case cases[] = {
        {"a hop from the stand lands running", Keys({{1, X}, {40, RIGHT}}), TRICK_KEEPS_RUN_COUNTER,
         17},
        {"... and skipped the start-up", Keys({{1, X}, {40, RIGHT}}), TRICK_SKIPS_STARTUP, 1},
        {"a plain run", Keys({{60, RIGHT}}), TRICK_KEEPS_RUN_COUNTER, -1},
        {"a plain run has no start-up skipped", Keys({{60, RIGHT}}), TRICK_SKIPS_STARTUP, -1},
        {"a running jump lands running", Keys({{40, RIGHT}, {10, X | RIGHT}, {30, RIGHT}}),
         TRICK_KEEPS_RUN_COUNTER, -2},
        {"... but took off running", Keys({{40, RIGHT}, {10, X | RIGHT}, {30, RIGHT}}),
         TRICK_SKIPS_STARTUP, -1},
        {"X on the ladder", letGo, TRICK_LADDER_LET_GO, 132},
        {"climbing on", climb, TRICK_LADDER_LET_GO, -1},
        {"the ladder route holds one direction at a time", letGo, TRICK_BOTH_DIRECTIONS, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RouteTrick> tricks = FindRouteTricks(GAME_START, c.keys);
        if (c.frame == -2) {
            EXPECT_TRUE(Uses(tricks, c.kind));
        } else if (c.frame < 0) {
            EXPECT_FALSE(Uses(tricks, c.kind));
        } else {
            EXPECT_TRUE(Uses(tricks, c.kind, c.frame));
        }
    }
    // Frames count on from a start script's.
    const std::vector<RouteTrick> later =
        FindRouteTricks(GAME_START, Keys({{1, X}, {40, RIGHT}}), DEFAULT_TUNING, 100);
    EXPECT_TRUE(Uses(later, TRICK_SKIPS_STARTUP, 101));
}

TEST_F(WholeSearch, TheRouteToAMidAirTileHoldsBothDirectionsAndStandsInTheAir) {
    const RouteNode node = AllKeys().tiles[3][2];
    ASSERT_GE(node.frame, 0);
    const std::vector<uint32_t> route = RouteKeysTo(AllKeys(), node);
    const std::vector<RouteTrick> tricks = FindRouteTricks(GAME_START, route);
    EXPECT_TRUE(Uses(tricks, TRICK_BOTH_DIRECTIONS, node.frame));
    EXPECT_TRUE(Uses(tricks, TRICK_MIDAIR_STAND, node.frame));
    // A route of the 18 choices to a floor tile stands only on the floor.
    const std::vector<uint32_t> plain = RouteKeysTo(Plain(), Plain().tiles[12][8]);
    const std::vector<RouteTrick> floor = FindRouteTricks(GAME_START, plain);
    EXPECT_FALSE(Uses(floor, TRICK_BOTH_DIRECTIONS));
    EXPECT_FALSE(Uses(floor, TRICK_MIDAIR_STAND));
}

}  // namespace
