// The lab in a web page: the desktop lab's controls, takes, drawings,
// route search (on worker threads) and sound, on the web backend. The take
// in the link (#take=) is the first take; without one the takes kept in
// the browser's storage (the recovery file) come back. F9's save is a
// download; a take file opened by the page's button or dropped on it
// becomes a new take; the page's "Copy link" puts the shown take's link on
// the clipboard.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "lib/keys/key_script.h"
#include "lib/keys/key_script_writer.h"
#include "platform/common/frame_loop.h"
#include "platform/platform.h"
#include "programs/lab/lab.h"
#include "programs/lab/recovery.h"
#include "programs/lab/takes.h"
#include "sound/sound.h"

namespace {

// The browser's storage (IndexedDB) is mounted here; the rest is memory.
constexpr const char* RECOVERY_PATH = "/storage/lab-recovery.keys";
constexpr const char* SAVE_PATH = "/save/take.keys";
// Frames between two copies of the memory's files to the browser's storage.
constexpr int64_t STORAGE_SYNC_FRAMES = 120;

// clang-format off
EM_JS(void, OpenStorage, (), {
    FS.mkdir("/storage");
    FS.mkdir("/save");
    FS.mount(IDBFS, {}, "/storage");
    Module["kestrelStorageReady"] = false;
    FS.syncfs(true, () => { Module["kestrelStorageReady"] = true; });
    const keep = () => FS.syncfs(false, () => {});
    addEventListener("pagehide", keep);
    document.addEventListener("visibilitychange", () => { if (document.hidden) keep(); });
});

EM_JS(int, StorageReady, (), {
    return Module["kestrelStorageReady"] ? 1 : 0;
});

EM_JS(void, KeepStorage, (), {
    FS.syncfs(false, () => {});
});

// The take in the link (what "kestrelTake" names) or the one the user
// opened ("kestrelOpened"), as a string of the heap's.
EM_JS(char*, PageText, (const char* name), {
    const text = Module[UTF8ToString(name)] || "";
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});

EM_JS(void, PageShare, (const char* script), {
    Module["kestrelShare"](UTF8ToString(script));
});

EM_JS(void, PageDownload, (const char* path, const char* name), {
    const bytes = FS.readFile(UTF8ToString(path));
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], {type: "text/plain"}));
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
});
// clang-format on

std::string PageString(const char* name) {
    char* text = PageText(name);
    std::string copy = text;
    std::free(text);
    return copy;
}

Lab lab;
PlatformScreen* labScreen = nullptr;
bool started = false;
int64_t frames = 0;

void OnPointer(void*, int32_t x, int32_t y, int32_t phase) {
    LabPointer(lab, x, y, phase);
}

void OnKey(void*, int32_t keyCode, bool down) {
    const int32_t control = LabControlOfKey(keyCode);
    if (control != CONTROL_NONE) {
        LabControl(lab, control, down);
    }
}

// A save (F9) lands in memory; it leaves as a download.
void HandOverSave() {
    struct stat status {};
    if (stat(SAVE_PATH, &status) != 0) {
        return;
    }
    const std::string name = "lab-take-" + std::to_string(ShownTake(lab).number) + ".keys";
    PageDownload(SAVE_PATH, name.c_str());
    unlink(SAVE_PATH);
    lab.message =
        "saved take " + std::to_string(ShownTake(lab).number) + " as the download " + name;
}

void StartWebLab() {
    LoadTextures(lab.display);
    CreateSpriteBatch(lab.display);
    if (AudioOpen()) {
        LoadLandingSound();
        AudioPlayMusicLooped("bgm.mp3");
    } else {
        lab.message = "no Web Audio: the lab runs silent";
    }
    lab.sound = SoundSeam{PlayLandingSoundSeam, nullptr};
    lab.live = LiveKeyReader();
    lab.savePath = SAVE_PATH;
    lab.recoveryPath = RECOVERY_PATH;

    const std::string take = PageString("kestrelTake");
    KeyScript script;
    std::string error;
    struct stat status {};
    if (!take.empty()) {
        std::istringstream in(take);
        if (!ParseKeyScript(in, script, error)) {
            script = KeyScript{};
            lab.message = "the take in the link cannot be played: " + error;
        }
        StartLab(lab, script);
        if (error.empty()) {
            lab.message = "the take from the link, " + std::to_string(script.frames) + " frames";
        }
    } else if (stat(RECOVERY_PATH, &status) == 0) {
        RecoveredTakes recovered;
        if (ReadRecoveryFile(RECOVERY_PATH, recovered, error) && !recovered.takes.empty()) {
            StartLabFromRecovery(lab, recovered);
            lab.message = "recovered " + std::to_string(lab.takes.list.size()) +
                          " takes from this browser's storage";
        } else {
            StartLab(lab, script);
        }
    } else {
        StartLab(lab, script);
    }
    ObserveKeys(KeyObserver{OnKey, nullptr});
    ObservePointer(PointerObserver{OnPointer, nullptr});
}

PlatformPicture RunLabFrame(void*) {
    if (!started) {
        // The stored takes are read before the lab starts.
        if (StorageReady() == 0) {
            return PlatformPicture{};
        }
        StartWebLab();
        started = true;
    }
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    if (!ScreenOutputSize(labScreen, &outputWidth, &outputHeight)) {
        outputWidth = outputHeight = 0;
    }
    FitLabToOutput(lab, outputWidth, outputHeight);
    LabTick(lab);
    HandOverSave();
    if (++frames % STORAGE_SYNC_FRAMES == 0) {
        KeepStorage();
    }
    const Canvas& canvas = ComposeLab(lab);
    return PlatformPicture{canvas.pixels.data(), canvas.width, canvas.height,
                           PixelRect{0, 0, canvas.width, canvas.height}, lab.view.scaling};
}

size_t ShownTakeIndex() {
    const int32_t number = ShownTake(lab).number;
    for (size_t i = 0; i < lab.takes.list.size(); ++i) {
        if (lab.takes.list[i].number == number) {
            return i;
        }
    }
    return 0;
}

}  // namespace

// The page's "Copy link": the shown take's keys.
extern "C" EMSCRIPTEN_KEEPALIVE void kestrel_share() {
    if (!started) {
        return;
    }
    const std::string script =
        WriteKeyScript(KeyScriptFromFrames(TakeKeys(lab, ShownTakeIndex())),
                       "take " + std::to_string(ShownTake(lab).number) + " of the lab's page");
    PageShare(script.c_str());
}

// A take file the user opened (the page's button, or dropped on the page):
// a new take with its keys.
extern "C" EMSCRIPTEN_KEEPALIVE void kestrel_lab_open() {
    KeyScript script;
    std::string error;
    std::istringstream in(PageString("kestrelOpened"));
    if (!started || !ParseKeyScript(in, script, error)) {
        lab.message = "cannot open the take: " + error;
        return;
    }
    std::vector<uint32_t> keys;
    for (const ScriptRun& run : script.runs) {
        keys.insert(keys.end(), size_t(run.count), run.keys);
    }
    const int32_t number = StartTakeFrom(lab, 0, keys);
    lab.message =
        "opened take " + std::to_string(number) + ", " + std::to_string(script.frames) + " frames";
}

// For the page's tests: the frame shown, and the panel's message.
extern "C" EMSCRIPTEN_KEEPALIVE double kestrel_lab_frame() {
    return double(lab.timeline.frame);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* kestrel_lab_message() {
    return lab.message.c_str();
}

int main() {
    // emscripten starts with a umask of 0777, which would make every file
    // written unreadable to the writer; a desktop's usual one instead.
    umask(022);
    std::string error;
    OpenStorage();
    StartVideo(&error);
    lab.window = CreateLabWindow("kestrel-lab", LAB_CANVAS_WIDTH, LAB_CANVAS_HEIGHT, &error);
    labScreen = CreateScreen(lab.window, LAB_CANVAS_WIDTH, LAB_CANVAS_HEIGHT, &error);
    ShowMainWindow(lab.window);
    RunFrameLoop(labScreen, FrameCallback{RunLabFrame, nullptr}, -1);
    return 0;
}
