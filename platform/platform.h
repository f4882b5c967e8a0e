// The platform contract: everything a backend provides to the program.
// Four backends implement it, one file set each: platform/sdl/ (SDL2 and
// SDL2_mixer: the real window, keyboard and sound on Linux), platform/win32/
// (the same on Windows through its own calls: Direct3D 9 or GDI, waveOut,
// XInput), platform/web/ (a web page: the 2D canvas, Web Audio, the
// browser's events; its frame loop hands the thread back to the browser)
// and platform/null/ (no window, no sound, a fake clock: for the trace tool
// and the tests). A program links exactly one of them.
//
// Of the core a backend sees only game/player/seams.h. It never calls up into
// the program: the frame loop (platform/common/frame_loop.h) is handed a callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/player/seams.h"
#include "platform/common/frame_pacer.h"

struct PlatformWindow;  // the program's one window
struct PlatformScreen;  // shows finished frames on the window

// A rectangle of pixels: left, top, width and height.
struct PixelRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const PixelRect&) const = default;
};

// A picture for the window: width by height ARGB pixels, row after row.
// The part `shown` (inside the picture, at least half of it each way) is
// what must be seen: DrawPicture places that part by PlacePicture
// (platform/common/placement.h), and whatever of the rest falls off the output is
// not seen. The game shows the visible part of its frame this way; the lab
// shows the whole of its canvas.
struct PlatformPicture {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    PixelRect shown;
    int32_t scaling = 0;  // PICTURE_SCALE_WHOLE or PICTURE_SCALE_SHARP
};

// How a picture is scaled to the output (PlacePicture):
// - WHOLE: the largest whole scale that fits, every pixel a square of
//   screen pixels (what the game uses);
// - SHARP: as large as fits, its aspect kept. At a whole size it is drawn
//   as WHOLE; otherwise each pixel is first made a square at the smallest
//   whole scale that reaches the size (nearest), and that is smoothed down
//   to it, so edges blur by at most one screen pixel.
constexpr int32_t PICTURE_SCALE_WHOLE = 0;
constexpr int32_t PICTURE_SCALE_SHARP = 1;

// ---------------------------------------------------------------------------
// Start-up and stop
// ---------------------------------------------------------------------------

// Called first by the program's start-up (programs/kestrel/startup.cpp). Starts video,
// events and the gamepads. False with a one-line reason, which names the
// display tried (DISPLAY or WAYLAND_DISPLAY) when none can be opened: unless
// SDL_VIDEODRIVER asks for one, SDL's drivers that show nothing (offscreen,
// dummy) are never used. On X11, a connection that breaks later ends the
// program with exit code 1 and one line that starts with the program's
// name ("kestrel:", "kestrel-lab:").
bool StartVideo(std::string* error);

// Called by the game's start-up right after StartVideo (the trace tool's
// too, on the null backend): a borderless window of width by height, centred on the primary screen
// (CentredWindowOrigin), with an empty title and the mouse cursor hidden. It stays hidden until
// ShowMainWindow. Null with a one-line reason.
PlatformWindow* CreateMainWindow(int32_t width, int32_t height, std::string* error);

// Called by start-up once everything is loaded, just before the first frame.
void ShowMainWindow(PlatformWindow* window);

// Called at the stop, after DestroyScreen. Null does nothing.
void DestroyMainWindow(PlatformWindow* window);

// Called by start-up before anything else: SIGINT, SIGTERM and SIGHUP from
// then on only set a flag that HandleEvents reports, so the program stops
// the way Escape stops it.
void InstallStopSignals();
bool StopSignalled();

// The folder the running program's file lies in, or "" when the system does
// not say.
std::string ProgramFolder();

// ---------------------------------------------------------------------------
// The screen
// ---------------------------------------------------------------------------

// Called by start-up after CreateMainWindow: makes what presents pictures on
// the window (SDL: a renderer with vsync, on failure once more SDL's
// software renderer, and the streaming texture for pictures of pictureWidth
// by pictureHeight; a picture of another size makes it again) and makes the
// window cover the display: a full-screen request to the window manager,
// or, where none runs, the window moved and sized to the display's bounds.
// Where that renderer would draw on the processor (an X server that offers
// OpenGL no GPU, SDL's software renderer, or an OpenGL that names a
// software rasteriser) SDL's backend uses no renderer: pictures are scaled
// by our own code straight into the window's own pixels. Windows: Direct3D
// 9, or GDI where Direct3D 9 cannot be had. KESTREL_PRESENT forces either
// way on both: "renderer" a GPU's drawing (SDL's renderer; Direct3D 9),
// "surface" the window's own pixels (SDL's window surface; GDI); any other
// value is refused, and so is a forced way that cannot be started.
// Null with a one-line reason.
PlatformScreen* CreateScreen(PlatformWindow* window, int32_t pictureWidth, int32_t pictureHeight,
                             std::string* error);

// Called at the stop, before DestroyMainWindow. Null does nothing.
void DestroyScreen(PlatformScreen* screen);

// Asked by the frame loop before the first frame and after every present.
// True when presenting waits for a real 60 Hz vertical retrace (SDL: a
// renderer that has vsync, not the software one, on a display that reports
// 60 Hz; never the window's own pixels); otherwise the frame loop paces
// itself with PlatformClock.
bool ScreenPacedByVsync(const PlatformScreen* screen);

// Called by the frame loop when the vsync proved not to hold: from then on
// presenting does not wait and the frame loop paces itself.
void StopRelyingOnVsync(PlatformScreen* screen);

// Called by a program that lays its picture out for the output (the lab)
// before it composes a frame: the output's size in pixels, the size
// DrawPicture places the next picture in. False when the backend cannot say
// (the null backend has no output).
bool ScreenOutputSize(PlatformScreen* screen, int32_t* width, int32_t* height);

// For reports: the name of what presents (SDL: the renderer's name, or
// "window surface" for the window's own pixels).
std::string ScreenRendererName(const PlatformScreen* screen);

// Called by the frame loop once per frame with the picture the frame
// callback returned: uploads it and draws it on black, placed by
// PlacePicture (platform/common/placement.h) for the window's pixel size at this
// frame, for the next PresentScreen. So a full-screen request granted late,
// or a window resized, is followed at the next frame. Into the window's own
// pixels only what changed is written: the black when the window's pixels
// are new, their size or the placement changed, or the window lost what it
// showed; otherwise the part of the picture that differs from the last. False,
// with nothing drawn, for a picture that PictureIsDrawable refuses (no
// pixels, a shown part empty, outside it, or less than half of it either way).
bool DrawPicture(PlatformScreen* screen, const PlatformPicture& picture);

// Called by the frame loop right after DrawPicture: shows the frame.
void PresentScreen(PlatformScreen* screen);

// Called by HandleEvents when the backend reports lost render targets (the
// texture is made again) or a lost device (the renderer too). False with a
// reason when that fails; the next such event tries again.
bool RecoverScreen(PlatformScreen* screen, bool deviceReset, std::string* error);

// For tests: reads back what DrawPicture drew (before PresentScreen), the
// whole output, ARGB.
bool ReadScreen(PlatformScreen* screen, std::vector<uint32_t>* pixels, int32_t* width,
                int32_t* height);

// ---------------------------------------------------------------------------
// Events and keys
// ---------------------------------------------------------------------------

// Called by the frame loop before each frame: handles every waiting event.
// True when the program is asked to stop: Escape pressed, the window
// manager's close request, or a stop signal. Lost screens are recovered on
// the spot.
bool HandleEvents(PlatformScreen* screen);

// Called once by start-up for Game::keys: a KeyReader whose held() reads the
// keys at the moment of each call, so two tests of one key in one frame can
// disagree. The letters are the keys that type them in the user's layout;
// VK_LEFT to VK_DOWN are the arrow keys. A gamepad counts as its keys: the
// d-pad and the left stick as the arrows, the south face button as X; pads
// may be plugged in and out at any time (HandleEvents opens and closes them).
// Any other code is never held.
KeyReader LiveKeyReader();

// The codes of keys pressed and released, for programs with controls of
// their own: the numbering of the key test (game/player/seams.h) widened to the
// whole keyboard. A letter is its capital ('A' to 'Z'), whatever the case
// typed; a digit key is its digit ('0' to '9'); the arrows are VK_LEFT to
// VK_DOWN; the others are below. As with the key test, a letter or a
// punctuation key is the key that types it in the user's layout. Other keys
// (shift, the keypad, F13 on) have no code and are not reported.
constexpr int32_t KEY_BACKSPACE = 0x08;
constexpr int32_t KEY_TAB = 0x09;
constexpr int32_t KEY_RETURN = 0x0D;
constexpr int32_t KEY_ESCAPE = 0x1B;
constexpr int32_t KEY_SPACE = 0x20;
constexpr int32_t KEY_PAGE_UP = 0x21;
constexpr int32_t KEY_PAGE_DOWN = 0x22;
constexpr int32_t KEY_END = 0x23;
constexpr int32_t KEY_HOME = 0x24;
constexpr int32_t KEY_INSERT = 0x2D;
constexpr int32_t KEY_DELETE = 0x2E;
constexpr int32_t KEY_F1 = 0x70;  // F1 to F12: KEY_F1 + 0 to KEY_F1 + 11
constexpr int32_t KEY_F12 = KEY_F1 + 11;
constexpr int32_t KEY_SEMICOLON = 0xBA;
constexpr int32_t KEY_EQUALS = 0xBB;
constexpr int32_t KEY_COMMA = 0xBC;
constexpr int32_t KEY_MINUS = 0xBD;
constexpr int32_t KEY_PERIOD = 0xBE;
constexpr int32_t KEY_SLASH = 0xBF;
constexpr int32_t KEY_BACKQUOTE = 0xC0;
constexpr int32_t KEY_LEFT_BRACKET = 0xDB;
constexpr int32_t KEY_BACKSLASH = 0xDC;
constexpr int32_t KEY_RIGHT_BRACKET = 0xDD;
constexpr int32_t KEY_APOSTROPHE = 0xDE;

// Told of each press (down true; key repeats are not passed on) and release
// of a key, by its code.
struct KeyObserver {
    void (*changed)(void* context, int32_t keyCode, bool down) = nullptr;
    void* context = nullptr;
};

// Called by the lab before its frame loop: from then on HandleEvents hands
// every press and release of a key with a code to observer, in the order
// they happened, before it returns. What the keys mean is the program's
// own. An observer without changed() stops that.
void ObserveKeys(KeyObserver observer);

// The pointer's main button (the left mouse button, a touch): pressed,
// moved while pressed, released.
constexpr int32_t POINTER_PRESS = 0;
constexpr int32_t POINTER_DRAG = 1;
constexpr int32_t POINTER_RELEASE = 2;

// Told of each press, drag and release of the pointer, with the pixel of the
// last picture drawn (PlatformPicture's own pixels, by PointOnPicture,
// platform/common/placement.h) under it: outside the picture when the pointer is.
struct PointerObserver {
    void (*changed)(void* context, int32_t x, int32_t y, int32_t phase) = nullptr;
    void* context = nullptr;
};

// Called by the lab before its frame loop: from then on HandleEvents hands
// every press, drag and release of the pointer to observer, in the order
// they happened, before it returns. An observer without changed() stops
// that.
void ObservePointer(PointerObserver observer);

// ---------------------------------------------------------------------------
// Audio
// ---------------------------------------------------------------------------

constexpr int AUDIO_RATE = 44100;
// Sample frames per device buffer: about 12 ms at AUDIO_RATE, short enough
// that a landing is heard in the frame it happens.
constexpr int AUDIO_BUFFER_FRAMES = 512;

// Called by sound/ at start-up, after the screen exists: opens the audio
// device and the mixer (AUDIO_RATE, 16-bit, stereo). False when that fails;
// AudioError() then says why. With KESTREL_SOUND=off
// (platform/common/sound_switch.h) no device is asked for and it succeeds.
bool AudioOpen();

// Closes the mixer and the device and forgets every loaded sound. The game
// never calls it (sounds end with the process); tests call it between cases.
// Does nothing when the device is not open.
void AudioClose();

// The backend's text for the last failure.
const char* AudioError();

// Called by sound/ at start-up: decodes an in-memory WAVE file and gives it a
// mixer channel of its own, reserved so that nothing else plays on it. A
// handle >= 0, or -1.
int32_t AudioLoadSound(const uint8_t* data, size_t size);

// Called by sound/ in the frame of a landing: starts the sound from its
// beginning on its own channel, cutting off a playback still running there.
// Unknown handles are ignored.
void AudioPlaySound(int32_t handle);

// Called by sound/'s music thread at start-up (never by the frame loop's
// thread): opens the music file at path, only if it is a regular file, and
// plays it looping forever in the mixer's thread. Quiet: the decoder prints
// nothing, whatever the file holds; a cut file loops the part that decodes.
// False, with nothing playing, when it cannot be opened or decoded.
bool AudioPlayMusicLooped(const char* path);

// Called by the lab when it pauses or rewinds and when M mutes: pauses (or
// resumes) the music and every sound playing, where they are. The game
// never calls it.
void AudioSetPaused(bool paused);

// ---------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------

// Called by the frame loop for its pacing: the SDL backend's is
// CLOCK_MONOTONIC with absolute sleeps; the null backend's is a fake clock
// that starts at 0 and jumps to each deadline it is asked to sleep until.
PacerClock PlatformClock();

// ---------------------------------------------------------------------------
// A normal window and full screen on request, for the lab. The game calls
// none of these.
// ---------------------------------------------------------------------------

// Called by the lab's start-up instead of CreateMainWindow: a decorated,
// resizable window with this title, sized for a canvas of canvasWidth by
// canvasHeight at LabWindowScale (platform/common/placement.h), centred, the mouse
// cursor shown. Hidden until ShowMainWindow. CreateScreen then leaves it as
// it is instead of switching it to full screen. Null with a one-line
// reason.
PlatformWindow* CreateLabWindow(const char* title, int32_t canvasWidth, int32_t canvasHeight,
                                std::string* error);

// Called by the lab on F11: full screen on the window's display, or back to
// the window as it was.
void SetWindowFullScreen(PlatformWindow* window, bool fullScreen);
bool WindowIsFullScreen(const PlatformWindow* window);
