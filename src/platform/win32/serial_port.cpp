#include <windows.h>

#include <cstdio>

#include "platform/serial_port.h"

namespace platform {

namespace {

constexpr DWORD kOutputQueueBytes = 1024;

bool ConfigurePort(HANDLE port, int32_t baudRate) {
    SetupComm(port, kInputQueueBytes, kOutputQueueBytes);
    DCB settings = {};
    settings.DCBlength = sizeof settings;
    GetCommState(port, &settings);
    settings.BaudRate = static_cast<DWORD>(baudRate);
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    settings.StopBits = ONESTOPBIT;
    if (!SetCommState(port, &settings)) return false;
    // A read returns as soon as one byte is there, or after kReadTimeoutMs with none.
    COMMTIMEOUTS timeouts = {};
    timeouts.ReadTotalTimeoutConstant = kReadTimeoutMs;
    SetCommTimeouts(port, &timeouts);
    return true;
}

}  // namespace

PortHandle OpenSerialPort(const char* name, int32_t baudRate) {
    // Overlapped, so that the reader thread can wait on its read and on the
    // stop signal together.
    HANDLE port = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) return nullptr;
    if (!ConfigurePort(port, baudRate)) {
        CloseHandle(port);
        return nullptr;
    }
    return port;
}

void CloseSerialPort(PortHandle port) {
    PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    CloseHandle(port);
}

void ReportPortUnavailable(const char* portName) {
    char text[32];
    std::snprintf(text, sizeof text, "can't open %s ", portName);
    MessageBoxA(nullptr, text, "Error", MB_ICONWARNING | MB_OK);
}

}  // namespace platform
