// The web backend's keyboard: the keys held, by the key events of the
// window. A letter is the key that types it in the user's layout (the
// event's key); where the layout types no Latin letter, the key in that
// place on a US keyboard (the event's code).
#include <emscripten/html5.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "platform/web/page.h"

namespace {

struct KeyChange {
    int32_t code;
    bool down;
};

KeyObserver keyObserver;
// The code each physical key pressed stands for, so that its release lets
// go of the same code whatever the modifiers did to its meaning meanwhile.
std::unordered_map<std::string, int32_t> pressedKeys;
std::vector<KeyChange> keyChanges;

struct NamedKey {
    const char* name;
    int32_t code;
};

constexpr NamedKey NAMED_KEYS[] = {
    {"ArrowLeft", VK_LEFT},
    {"ArrowUp", VK_UP},
    {"ArrowRight", VK_RIGHT},
    {"ArrowDown", VK_DOWN},
    {"Backspace", KEY_BACKSPACE},
    {"Tab", KEY_TAB},
    {"Enter", KEY_RETURN},
    {"Escape", KEY_ESCAPE},
    {" ", KEY_SPACE},
    {"PageUp", KEY_PAGE_UP},
    {"PageDown", KEY_PAGE_DOWN},
    {"End", KEY_END},
    {"Home", KEY_HOME},
    {"Insert", KEY_INSERT},
    {"Delete", KEY_DELETE},
    {";", KEY_SEMICOLON},
    {"=", KEY_EQUALS},
    {",", KEY_COMMA},
    {"-", KEY_MINUS},
    {".", KEY_PERIOD},
    {"/", KEY_SLASH},
    {"`", KEY_BACKQUOTE},
    {"[", KEY_LEFT_BRACKET},
    {"\\", KEY_BACKSLASH},
    {"]", KEY_RIGHT_BRACKET},
    {"'", KEY_APOSTROPHE},
};

int32_t CodeOfKey(const EmscriptenKeyboardEvent& event) {
    const char* key = event.key;
    if (std::strlen(key) == 1) {
        const char c = key[0];
        if (c >= 'a' && c <= 'z') {
            return c - 'a' + 'A';
        }
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            return c;
        }
    }
    if (key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
        const int number = std::atoi(key + 1);
        if (number >= 1 && number <= 12) {
            return KEY_F1 + number - 1;
        }
    }
    for (const NamedKey& named : NAMED_KEYS) {
        if (std::strcmp(key, named.name) == 0) {
            return named.code;
        }
    }
    // KeyA..KeyZ and Digit0..Digit9: the key's place, for layouts without
    // Latin letters.
    const char* code = event.code;
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0) {
        return code[3];
    }
    if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == 0) {
        return code[5];
    }
    return 0;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void*) {
    // The browser's own shortcuts (reload, the address bar, copy) stay its.
    if (event->ctrlKey || event->metaKey || event->altKey) {
        return EM_FALSE;
    }
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    int32_t code = 0;
    if (down) {
        code = CodeOfKey(*event);
        if (code == 0) {
            return EM_FALSE;
        }
        if (event->repeat) {
            return EM_TRUE;
        }
        pressedKeys[event->code] = code;
    } else {
        const auto pressed = pressedKeys.find(event->code);
        if (pressed == pressedKeys.end()) {
            return EM_FALSE;
        }
        code = pressed->second;
        pressedKeys.erase(pressed);
    }
    keyChanges.push_back({code, down});
    // Taken: the arrows and the space do not scroll the page.
    return EM_TRUE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
    // Releases that happen elsewhere never arrive: nothing stays held.
    for (const auto& [name, code] : pressedKeys) {
        keyChanges.push_back({code, false});
    }
    pressedKeys.clear();
    return EM_FALSE;
}

}  // namespace

void StartKeyEvents() {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, nullptr, true, OnKey);
    emscripten_set_keyup_callback(window, nullptr, true, OnKey);
    emscripten_set_blur_callback(window, nullptr, true, OnBlur);
}

bool KeyboardHolds(int32_t virtualKey) {
    for (const auto& [name, code] : pressedKeys) {
        if (code == virtualKey) {
            return true;
        }
    }
    return false;
}

void DeliverKeyEvents() {
    if (keyObserver.changed != nullptr) {
        for (const KeyChange& change : keyChanges) {
            keyObserver.changed(keyObserver.context, change.code, change.down);
        }
    }
    keyChanges.clear();
}

void ObserveKeys(KeyObserver observer) {
    keyObserver = observer;
}

namespace {

bool LiveKeyHeld(void*, int32_t virtualKey) {
    if (virtualKey != VK_LEFT && virtualKey != VK_UP && virtualKey != VK_RIGHT &&
        virtualKey != VK_DOWN && virtualKey != KEY_H && virtualKey != KEY_J &&
        virtualKey != KEY_K && virtualKey != KEY_L && virtualKey != KEY_X) {
        return false;
    }
    return KeyboardHolds(virtualKey) || GamepadHolds(virtualKey);
}

}  // namespace

KeyReader LiveKeyReader() {
    return KeyReader{LiveKeyHeld, nullptr};
}
