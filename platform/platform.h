// The platform contract: everything a backend provides to the program. Two
// backends implement it, one file set each: platform/sdl/ (SDL2 and
// SDL2_mixer: the real window, keyboard and sound) and platform/null/ (no
// window, no sound, a fake clock: for the trace tool and the tests). A
// program links exactly one of them.
//
// Of the core a backend sees only player/seams.h. It never calls up into
// the program: the frame loop (platform/frame_loop.h) is handed a callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame_pacer.h"
#include "player/seams.h"

struct PlatformWindow;  // the program's one window
struct PlatformScreen;  // shows finished frames on the window

// The size of every frame handed to DrawBackBuffer: 640 by 480 ARGB.
constexpr int32_t PLATFORM_FRAME_WIDTH = 640;
constexpr int32_t PLATFORM_FRAME_HEIGHT = 480;

// The part of each frame that the black bands leave visible.
constexpr int32_t VISIBLE_LEFT = 64;
constexpr int32_t VISIBLE_TOP = 16;
constexpr int32_t VISIBLE_WIDTH = 512;
constexpr int32_t VISIBLE_HEIGHT = 448;

// The window's size before it goes full screen: the visible part at 1x.
constexpr int32_t WINDOW_WIDTH = VISIBLE_WIDTH;
constexpr int32_t WINDOW_HEIGHT = VISIBLE_HEIGHT;

// ---------------------------------------------------------------------------
// Start-up and stop
// ---------------------------------------------------------------------------

// Called first by the program's start-up (app/startup.cpp). Starts video,
// events and the gamepads. False with a one-line reason, which names the
// display tried (DISPLAY or WAYLAND_DISPLAY) when none can be opened: unless
// SDL_VIDEODRIVER asks for one, SDL's drivers that show nothing (offscreen,
// dummy) are never used. On X11, a connection that breaks later ends the
// program with exit code 1 and one "kestrel:" line.
bool StartVideo(std::string* error);

// Called by start-up right after StartVideo: the borderless 512 by 448
// window, centred on the primary screen, with an empty title and the mouse
// cursor hidden. It stays hidden until ShowMainWindow. Null with a one-line
// reason.
PlatformWindow* CreateMainWindow(std::string* error);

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

// Called by start-up after CreateMainWindow: makes what presents frames on
// the window (SDL: a renderer with vsync, on failure once more SDL's
// software renderer, and the streaming texture) and makes the window cover
// the display: a full-screen request to the window manager, or, where none
// runs, the window moved and sized to the display's bounds. Null with a
// one-line reason.
PlatformScreen* CreateScreen(PlatformWindow* window, std::string* error);

// Called at the stop, before DestroyMainWindow. Null does nothing.
void DestroyScreen(PlatformScreen* screen);

// Asked by the frame loop before the first frame and after every present.
// True when presenting waits for a real 60 Hz vertical retrace (SDL: a
// renderer that has vsync, not the software one, on a display that reports
// 60 Hz); otherwise the frame loop paces itself with PlatformClock.
bool ScreenPacedByVsync(const PlatformScreen* screen);

// Called by the frame loop when the vsync proved not to hold: from then on
// presenting does not wait and the frame loop paces itself.
void StopRelyingOnVsync(PlatformScreen* screen);

// For reports: the name of what presents (SDL: the renderer's name).
std::string ScreenRendererName(const PlatformScreen* screen);

// Called by the frame loop once per frame with the finished back buffer
// (PLATFORM_FRAME_WIDTH * PLATFORM_FRAME_HEIGHT ARGB): uploads it and draws
// it on black, placed by PlaceBackBuffer (platform/placement.h) for the
// window's pixel size at this frame, for the next PresentScreen. So a
// full-screen request granted late, or a window resized, is followed at
// the next frame.
bool DrawBackBuffer(PlatformScreen* screen, const uint32_t* backBuffer);

// Called by the frame loop right after DrawBackBuffer: shows the frame.
void PresentScreen(PlatformScreen* screen);

// Called by HandleEvents when the backend reports lost render targets (the
// texture is made again) or a lost device (the renderer too). False with a
// reason when that fails; the next such event tries again.
bool RecoverScreen(PlatformScreen* screen, bool deviceReset, std::string* error);

// For tests: reads back what DrawBackBuffer drew (before PresentScreen), the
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

// ---------------------------------------------------------------------------
// Audio
// ---------------------------------------------------------------------------

constexpr int AUDIO_RATE = 44100;
// Sample frames per device buffer: about 12 ms at AUDIO_RATE, short enough
// that a landing is heard in the frame it happens.
constexpr int AUDIO_BUFFER_FRAMES = 512;

// Called by sound/ at start-up, after the screen exists: opens the audio
// device and the mixer (AUDIO_RATE, 16-bit, stereo). False when that fails;
// AudioError() then says why.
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

// ---------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------

// Called by the frame loop for its pacing: the SDL backend's is
// CLOCK_MONOTONIC with absolute sleeps; the null backend's is a fake clock
// that starts at 0 and jumps to each deadline it is asked to sleep until.
PacerClock PlatformClock();

// ---------------------------------------------------------------------------
// The lab: a normal window, its canvas, control keys, full screen and a
// pause of everything the mixer plays. The game calls none of these.
// ---------------------------------------------------------------------------

// Called by the lab's start-up instead of CreateMainWindow: a decorated,
// resizable window with this title, sized for a canvas of canvasWidth by
// canvasHeight at LabWindowScale (platform/lab_placement.h), centred, the
// mouse cursor shown. Hidden until ShowMainWindow. CreateScreen then leaves
// it as it is instead of switching it to full screen. Null with a one-line
// reason.
PlatformWindow* CreateLabWindow(const char* title, int32_t canvasWidth, int32_t canvasHeight,
                                std::string* error);

// Called by the lab on F11: full screen on the window's display, or back to
// the window as it was.
void SetWindowFullScreen(PlatformWindow* window, bool fullScreen);
bool WindowIsFullScreen(const PlatformWindow* window);

// Called by the lab's frame callback in place of DrawBackBuffer: uploads a
// canvas of width by height ARGB pixels and draws it at the largest whole
// scale that fits the window's output (below 1 only when even 1 does not
// fit), centred on black, for the next PresentScreen.
bool DrawCanvas(PlatformScreen* screen, const uint32_t* pixels, int32_t width, int32_t height);

// Keys that are no part of the game's input, for programs with controls.
enum ControlKey : int32_t {
    CONTROL_NONE = 0,
    CONTROL_SPACE,
    CONTROL_PERIOD,
    CONTROL_COMMA,
    CONTROL_BACKSPACE,
    CONTROL_TAB,
    CONTROL_1,
    CONTROL_2,
    CONTROL_3,
    CONTROL_4,
    CONTROL_R,
    CONTROL_M,
    CONTROL_F1,
    CONTROL_F2,
    CONTROL_F3,
    CONTROL_F4,
    CONTROL_F5,
    CONTROL_F9,
    CONTROL_F11,
};

// Told of each press (down true; key repeats are not passed on) and release
// of a control key.
struct ControlKeyObserver {
    void (*changed)(void* context, int32_t controlKey, bool down) = nullptr;
    void* context = nullptr;
};

// Called by the lab before its frame loop: from then on HandleEvents hands
// every control key's press and release to observer, in the order they
// happened, before it returns. An observer without changed() stops that.
void ObserveControlKeys(ControlKeyObserver observer);

// Called by the lab when it pauses or rewinds and when M mutes: pauses (or
// resumes) the music and every sound playing, where they are.
void AudioSetPaused(bool paused);
