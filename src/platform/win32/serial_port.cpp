#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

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

namespace {

BYTE ParityCode(Parity parity) {
    switch (parity) {
        case Parity::kOdd: return ODDPARITY;
        case Parity::kEven: return EVENPARITY;
        case Parity::kMark: return MARKPARITY;
        case Parity::kSpace: return SPACEPARITY;
        default: return NOPARITY;
    }
}

PortFailure ApplyConfig(HANDLE port, const SerialConfig& config) {
    if (config.dataBits < 5 || config.dataBits > 8 || (config.stopBits != 1 && config.stopBits != 2) ||
        config.baudRate <= 0)
        return PortFailure::kRefusedSettings;
    SetupComm(port, kInputQueueBytes, kOutputQueueBytes);
    DCB settings = {};
    settings.DCBlength = sizeof settings;
    if (!GetCommState(port, &settings)) return PortFailure::kNotSerial;
    settings.BaudRate = static_cast<DWORD>(config.baudRate);
    settings.ByteSize = config.dataBits;
    settings.Parity = ParityCode(config.parity);
    settings.StopBits = config.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    settings.fBinary = TRUE;
    settings.fParity = config.parity != Parity::kNone;
    settings.fOutxDsrFlow = FALSE;
    settings.fDsrSensitivity = FALSE;
    settings.fDtrControl = config.dtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    bool handshake = config.flow == FlowControl::kRtsCts;
    settings.fOutxCtsFlow = handshake;
    settings.fRtsControl = handshake ? RTS_CONTROL_HANDSHAKE
                                     : (config.rts ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE);
    bool software = config.flow == FlowControl::kXonXoff;
    settings.fOutX = software;
    settings.fInX = software;
    settings.XonChar = 0x11;   // DC1
    settings.XoffChar = 0x13;  // DC3
    settings.XonLim = static_cast<WORD>(kInputQueueBytes / 4);
    settings.XoffLim = static_cast<WORD>(kInputQueueBytes / 4);
    settings.fErrorChar = FALSE;
    settings.fNull = FALSE;
    settings.fAbortOnError = FALSE;
    if (!SetCommState(port, &settings)) return PortFailure::kRefusedSettings;
    return PortFailure::kNone;
}

PortFailure FailureOfOpen(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_UNIT: return PortFailure::kNoSuchPort;
        // A COM port held by another program answers "access denied".
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_BUSY: return PortFailure::kBusy;
        default: return PortFailure::kOther;
    }
}

// COMn as the device path \\.\COMn: the plain name works only up to COM9.
std::string DevicePath(const char* name) {
    bool comName = _strnicmp(name, "COM", 3) == 0 && name[3] != '\0' &&
                   std::strspn(name + 3, "0123456789") == std::strlen(name + 3);
    return comName ? std::string("\\\\.\\") + name : std::string(name);
}

}  // namespace

PortOpening OpenConfiguredPort(const char* name, const SerialConfig& config) {
    PortOpening opening;
    std::string path = DevicePath(name);
    HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        opening.systemCode = static_cast<int32_t>(GetLastError());
        opening.failure = FailureOfOpen(GetLastError());
        return opening;
    }
    opening.failure = ApplyConfig(port, config);
    if (opening.failure != PortFailure::kNone) {
        opening.systemCode = static_cast<int32_t>(GetLastError());
        CloseHandle(port);
        return opening;
    }
    opening.port = port;
    return opening;
}

void CloseConfiguredPort(PortHandle port) {
    PurgeComm(port, PURGE_RXABORT | PURGE_RXCLEAR);
    CloseHandle(port);
}

bool WriteToPort(PortHandle port, const uint8_t* bytes, uint32_t count, int32_t baudRate,
                 uint32_t timeoutMs, int32_t* systemCode) {
    *systemCode = 0;
    if (count == 0) return true;
    // The port is overlapped (its reader waits on reads): so is the write.
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (overlapped.hEvent == nullptr) {
        *systemCode = static_cast<int32_t>(GetLastError());
        return false;
    }
    DWORD written = 0;
    bool started = WriteFile(port, bytes, count, nullptr, &overlapped) || GetLastError() == ERROR_IO_PENDING;
    bool done = false;
    if (started) {
        if (WaitForSingleObject(overlapped.hEvent, timeoutMs) != WAIT_OBJECT_0) CancelIoEx(port, &overlapped);
        done = GetOverlappedResult(port, &overlapped, &written, TRUE) && written == count;
    }
    if (!done) *systemCode = static_cast<int32_t>(GetLastError());
    CloseHandle(overlapped.hEvent);
    if (!done) return false;
    // Waits until the driver has sent everything. Where it cannot tell
    // (Wine's serial ports), as long as the bytes take on the line: ten bits
    // each with the start and stop bits.
    if (!FlushFileBuffers(port)) {
        uint64_t lineMs = uint64_t{count} * 10 * 1000 / static_cast<uint64_t>(baudRate > 0 ? baudRate : 9600);
        Sleep(static_cast<DWORD>(std::min<uint64_t>(lineMs + 50, 600000)));
    }
    return true;
}

}  // namespace platform
