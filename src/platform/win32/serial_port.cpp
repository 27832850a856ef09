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

// The name to open for a port name of the settings. From COM10 on a COM
// port is found only in the device namespace, as \\.\COM10: CreateFileA
// takes a plain "COM10" for a file in the current folder (USB adapters get
// such numbers all the time). Every COMn, in any case, is opened that way,
// which is as right for COM1 to COM9; any other name is used as it stands.
void FormDevicePath(const char* name, char (&path)[MAX_PATH]) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    bool comName = (name[0] == 'C' || name[0] == 'c') && (name[1] == 'O' || name[1] == 'o') &&
                   (name[2] == 'M' || name[2] == 'm') && isDigit(name[3]);
    for (const char* c = name + 3; comName && *c != '\0'; ++c) comName = isDigit(*c);
    std::snprintf(path, sizeof path, comName ? "\\\\.\\%s" : "%s", name);
}

}  // namespace

PortHandle OpenSerialPort(const char* name, int32_t baudRate) {
    char path[MAX_PATH];
    FormDevicePath(name, path);
    // Overlapped, so that the reader thread can wait on its read and on the
    // stop signal together.
    HANDLE port = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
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
