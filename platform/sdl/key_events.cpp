// The SDL backend's key presses and releases, by the contract's key codes,
// for a program's own controls.
#include "platform/sdl/key_events.h"

#include "platform/platform.h"

namespace {

// One observer at a time for the whole process; a null changed in it means that nobody listens.
KeyObserver keyObserver;

// Keys whose SDL code is no letter, digit or F key.
struct NamedKey {
    SDL_Keycode sdl;
    int32_t code;
};
constexpr NamedKey NAMED_KEYS[] = {
    {SDLK_BACKSPACE, KEY_BACKSPACE},
    {SDLK_TAB, KEY_TAB},
    {SDLK_RETURN, KEY_RETURN},
    {SDLK_ESCAPE, KEY_ESCAPE},
    {SDLK_SPACE, KEY_SPACE},
    {SDLK_PAGEUP, KEY_PAGE_UP},
    {SDLK_PAGEDOWN, KEY_PAGE_DOWN},
    {SDLK_END, KEY_END},
    {SDLK_HOME, KEY_HOME},
    {SDLK_INSERT, KEY_INSERT},
    {SDLK_DELETE, KEY_DELETE},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_SEMICOLON, KEY_SEMICOLON},
    {SDLK_EQUALS, KEY_EQUALS},
    {SDLK_COMMA, KEY_COMMA},
    {SDLK_MINUS, KEY_MINUS},
    {SDLK_PERIOD, KEY_PERIOD},
    {SDLK_SLASH, KEY_SLASH},
    {SDLK_BACKQUOTE, KEY_BACKQUOTE},
    {SDLK_LEFTBRACKET, KEY_LEFT_BRACKET},
    {SDLK_BACKSLASH, KEY_BACKSLASH},
    {SDLK_RIGHTBRACKET, KEY_RIGHT_BRACKET},
    {SDLK_QUOTE, KEY_APOSTROPHE},
};

}  // namespace

// Tries the three ranges first and searches NAMED_KEYS only for what is left. Since 0 stands for
// "no code", ObserveKeyEvent drops such keys, and no entry of the table may map to 0.
int32_t KeyCodeOf(SDL_Keycode key) {
    // SDL's letter codes are the lower-case characters, with or without Shift: SDLK_c is 2 past
    // SDLK_a and gives 'C'.
    if (key >= SDLK_a && key <= SDLK_z) {
        return int32_t('A' + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return int32_t('0' + (key - SDLK_0));
    }
    // Needs the contract's F key codes to be consecutive, as SDL's are from F1 to F12: SDLK_F5
    // gives KEY_F1 + 4.
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return KEY_F1 + int32_t(key - SDLK_F1);
    }
    for (const NamedKey& named : NAMED_KEYS) {
        if (named.sdl == key) {
            return named.code;
        }
    }
    return 0;
}

void ObserveKeys(KeyObserver observer) {
    keyObserver = observer;
}

void ObserveKeyEvent(const SDL_Event& event) {
    if ((event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) || keyObserver.changed == nullptr) {
        return;
    }
    // A held key repeats its SDL_KEYDOWN; only the first one is passed on, so the observer sees
    // one press.
    if (event.type == SDL_KEYDOWN && event.key.repeat != 0) {
        return;
    }
    const int32_t code = KeyCodeOf(event.key.keysym.sym);
    if (code != 0) {
        keyObserver.changed(keyObserver.context, code, event.type == SDL_KEYDOWN);
    }
}
