// Key presses and releases.
#pragma once

#include "engine/event/event.h"

namespace engine {

// A key went down or up. The key codes are the engine's own; the device's
// back key and the desktop's Escape are both KeyCode::Back, code 6. The
// digits '0' to '9' and the letters 'A' to 'Z' arrive at their ASCII codes,
// also those without a name here.
class EventKeyboard : public Event {
public:
    enum class KeyCode : int {
        None = 0,
        Back = 6,
        Backspace = 7,
        Tab = 8,
        Enter = 13,
        Space = 32,
        Menu = 64,
        Left = 100,
        Right = 101,
        Up = 102,
        Down = 103,
        // Digits and letters at their ASCII codes (letters in upper case).
        Digit0 = '0',
        Digit1 = '1',
        Digit9 = '9',
        A = 'A',
        D = 'D',
        H = 'H',
        R = 'R',
        S = 'S',
        W = 'W',
        Z = 'Z',
    };

    EventKeyboard(KeyCode code, bool pressed)
        : Event(Type::Keyboard), code_(code), pressed_(pressed) {}
    KeyCode getKeyCode() const { return code_; }
    bool isPressed() const { return pressed_; }

private:
    KeyCode code_;
    bool pressed_;
};

}  // namespace engine
