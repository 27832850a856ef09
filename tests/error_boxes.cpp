#include "error_boxes.h"

#ifdef _WIN32

#include <windows.h>

#include <cstring>

namespace {

BOOL CALLBACK TakeIfOwnErrorBox(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char title[16] = {};
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) ||
        GetWindowTextA(window, title, sizeof title) == 0 || std::strcmp(title, "Error") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;  // found: the walk stops
}

// The first visible top-level window of this process titled "Error".
HWND FindOwnErrorBox() {
    HWND found = nullptr;
    EnumWindows(TakeIfOwnErrorBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

ErrorBoxCloser::ErrorBoxCloser(std::function<void(const std::string&)> seen) : seen_(std::move(seen)) {
    watcher_ = std::thread([this] {
        for (;;) {
            bool stopping = stopping_;
            if (HWND box = FindOwnErrorBox()) {
                char text[64] = {};
                GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the box's static text
                seen_(text);
                PostMessageA(box, WM_CLOSE, 0, 0);
                while (IsWindow(box)) Sleep(5);
                continue;
            }
            if (stopping) return;
            Sleep(10);
        }
    });
}

void ErrorBoxCloser::Stop() {
    stopping_ = true;
    if (watcher_.joinable()) watcher_.join();
}

ErrorBoxCloser::~ErrorBoxCloser() { Stop(); }

#endif
