#pragma once

#include <cstdint>

#include "encoder/symbol_encoder.h"
#include "palvix.h"

// The one scanner reader of the process.
class ScanReader {
public:
    ScanReader();
    virtual ~ScanReader();

    int32_t InitRead(PalvixWindow window, const char* folder);
    int32_t CloseRead();

    int32_t running = 0;
    PalvixWindow notifyWindow = nullptr;
    void* portHandle = nullptr;
    void* threadHandle = nullptr;
    int32_t baudRate = 9600;
    char portName[16];
    char outputFolder[kPathFieldSize];
    char settingsPath[kPathFieldSize];
};
