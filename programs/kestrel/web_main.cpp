// The game in a web page: the same start-up and frames as on the desktop,
// on the web backend. A take given by the page (its link's #take=) is
// played first, then the keys take over; every frame's keys are kept, so
// that C (or the page's button) can put the link of what was played on the
// clipboard.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "lib/keys/frame_keys.h"
#include "lib/keys/key_script.h"
#include "lib/keys/key_script_writer.h"
#include "platform/platform.h"
#include "programs/kestrel/startup.h"
#include "sound/sound.h"

namespace {

// clang-format off
EM_JS(char*, PageTake, (), {
    const text = Module["kestrelTake"] || "";
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});

EM_JS(void, PageShare, (const char* script), {
    Module["kestrelShare"](UTF8ToString(script));
});

EM_JS(void, PageSays, (const char* message), {
    Module["kestrelSay"](UTF8ToString(message));
});
// clang-format on

constexpr int32_t SHARE_KEY = 'C';

struct WebGame {
    GameSession session;
    ScriptedKeys keys;
    KeyReader live;
    std::vector<FrameKeys> take;   // one entry per frame of the take from the link
    std::vector<uint32_t> played;  // every frame's keys so far, the take's included
    Player recordAtTakeEnd;
    int64_t landingsAtTakeEnd = 0;
    std::string text;  // what the exported functions last returned
};

WebGame web;

FrameKeys LiveFrameKeys() {
    FrameKeys keys = 0;
    for (int32_t i = 0; i < FRAME_KEY_COUNT; ++i) {
        const uint32_t bit = 1u << i;
        if (web.live.held(web.live.context, FrameKeyVirtual(bit))) {
            keys |= bit;
        }
    }
    return keys;
}

PlatformPicture RunWebFrame(void* context) {
    const size_t frame = web.played.size();
    // The browser delivers no event during a frame, so the keys read once
    // before the step are the keys of every test within it.
    web.keys.current = frame < web.take.size() ? web.take[frame] : LiveFrameKeys();
    web.played.push_back(web.keys.current);
    const PlatformPicture picture = GameFrames(web.session).run(context);
    if (web.played.size() == web.take.size()) {
        web.recordAtTakeEnd = web.session.game.player;
        web.landingsAtTakeEnd = web.session.game.landingSounds;
    }
    return picture;
}

void OnKey(void*, int32_t code, bool down) {
    if (code == SHARE_KEY && down) {
        const std::string script =
            WriteKeyScript(KeyScriptFromFrames(web.played), "A take played in the game's page");
        PageShare(script.c_str());
    }
}

bool ReadTake(std::string& error) {
    char* text = PageTake();
    std::istringstream in(text);
    std::free(text);
    KeyScript script;
    if (!ParseKeyScript(in, script, error)) {
        return false;
    }
    for (const ScriptRun& run : script.runs) {
        web.take.insert(web.take.end(), size_t(run.count), run.keys);
    }
    return true;
}

std::string RecordText(int64_t frame, const Player& p, int64_t landings) {
    char line[256];
    std::snprintf(line, sizeof line, "%lld,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%.9g,%.9g,%d,%d,%lld",
                  static_cast<long long>(frame), p.state, p.prevState, p.facing, p.counter,
                  p.running, p.jumpLatch, p.jumpPhase, p.jumpStart, p.fullRiseDone, p.hopIndex,
                  p.hopReset, double(p.x), double(p.y), p.cellX, p.cellY,
                  static_cast<long long>(landings));
    return line;
}

}  // namespace

// For the page and its tests: frames run so far, the take's length, and
// the record (the trace's columns up to cellY, then the landing sounds so
// far) now or at the take's last frame.
extern "C" EMSCRIPTEN_KEEPALIVE double kestrel_frames() {
    return double(web.played.size());
}

extern "C" EMSCRIPTEN_KEEPALIVE double kestrel_take_frames() {
    return double(web.take.size());
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* kestrel_record(int atTakeEnd) {
    web.text = atTakeEnd != 0 ? RecordText(int64_t(web.take.size()), web.recordAtTakeEnd,
                                           web.landingsAtTakeEnd)
                              : RecordText(int64_t(web.played.size()), web.session.game.player,
                                           web.session.game.landingSounds);
    return web.text.c_str();
}

// The page's share button: as the C key.
extern "C" EMSCRIPTEN_KEEPALIVE void kestrel_share() {
    OnKey(nullptr, SHARE_KEY, true);
}

int main() {
    std::string error;
    if (!ReadTake(error)) {
        PageSays(("The take in this link cannot be played: " + error).c_str());
        web.take.clear();
    }
    if (!OpenGameDisplay(web.session, &error)) {
        PageSays(error.c_str());
        return 1;
    }
    // Without Web Audio the game plays in silence.
    if (InitSoundLibrary() == 0) {
        LoadLandingSound();
        AudioPlayMusicLooped("bgm.mp3");
    }
    ShowMainWindow(web.session.mainWindow);
    web.live = LiveKeyReader();
    ConnectScriptedKeys(web.session.game, web.keys);
    web.session.game.sound = SoundSeam{PlayLandingSoundSeam, nullptr};
    ObserveKeys(KeyObserver{OnKey, nullptr});
    RunFrameLoop(web.session.screen, FrameCallback{RunWebFrame, &web.session}, -1);
    return 0;
}
