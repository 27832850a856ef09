#include <windows.h>

#include "platform/notify.h"

namespace platform {

namespace {
constexpr WPARAM kScanKeyCode = 255;
}  // namespace

void NotifyScan(PalvixWindow window) {
    if (window != nullptr) SendMessageA(window, WM_KEYDOWN, kScanKeyCode, 0);
}

}  // namespace platform
