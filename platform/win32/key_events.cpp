// The Windows backend's key presses and releases, by the contract's key
// codes: the Windows virtual keys for the keys that type nothing, the
// character typed for letters, digits and punctuation.
#include "platform/win32/key_events.h"

#include "platform/platform.h"

namespace {

KeyObserver keyObserver;

struct TypedKey {
    wchar_t typed;
    int32_t code;
};
constexpr TypedKey PUNCTUATION[] = {
    {L';', KEY_SEMICOLON},     {L'=', KEY_EQUALS},       {L',', KEY_COMMA},
    {L'-', KEY_MINUS},         {L'.', KEY_PERIOD},       {L'/', KEY_SLASH},
    {L'`', KEY_BACKQUOTE},     {L'[', KEY_LEFT_BRACKET}, {L'\\', KEY_BACKSLASH},
    {L']', KEY_RIGHT_BRACKET}, {L'\'', KEY_APOSTROPHE},
};

}  // namespace

int32_t KeyCodeOf(UINT virtualKey) {
    switch (virtualKey) {
        case VK_BACK:
        case VK_TAB:
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_SPACE:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_INSERT:
        case VK_DELETE:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            // The contract numbers these keys as Windows does.
            return int32_t(virtualKey);
        default:
            break;
    }
    if (virtualKey >= VK_F1 && virtualKey <= VK_F12) {
        return KEY_F1 + int32_t(virtualKey - VK_F1);
    }
    // What the key types, unshifted, in the layout of this moment.
    const wchar_t typed = wchar_t(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_CHAR) & 0x7FFF);
    if (typed >= L'a' && typed <= L'z') {
        return int32_t('A' + (typed - L'a'));
    }
    if ((typed >= L'A' && typed <= L'Z') || (typed >= L'0' && typed <= L'9')) {
        return int32_t(typed);
    }
    for (const TypedKey& key : PUNCTUATION) {
        if (key.typed == typed) {
            return key.code;
        }
    }
    return 0;
}

void ObserveKeys(KeyObserver observer) {
    keyObserver = observer;
}

void ObserveKeyMessage(UINT virtualKey, LPARAM /*flags*/, bool down) {
    if (keyObserver.changed == nullptr) {
        return;
    }
    const int32_t code = KeyCodeOf(virtualKey);
    if (code != 0) {
        keyObserver.changed(keyObserver.context, code, down);
    }
}
