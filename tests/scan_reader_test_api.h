// What the tests see of a ScanReader beyond the exports: its state between
// two steps, and the steps that they run on their own.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "reader/scan_reader.h"

class ScanReaderTestApi {
public:
    static int32_t Running(const ScanReader& reader) { return reader.running.load(); }
    static platform::PortHandle PortHandle(const ScanReader& reader) { return reader.portHandle.load(); }
    static std::string PortName(const ScanReader& reader) { return reader.portName; }
    static int32_t BaudRate(const ScanReader& reader) { return reader.baudRate; }
    static std::string SettingsPath(const ScanReader& reader) { return reader.settingsPath; }
    static std::string OutputFolder(const ScanReader& reader) {
        char folder[kPathFieldSize];
        reader.SnapshotOutputFolder(folder);
        return folder;
    }

    // The output folder's replacement alone, as InitRead makes it; false when
    // the folder leaves no room for the part files' names.
    static bool ReplaceOutputFolder(ScanReader& reader, const char* folder) {
        return reader.StoreOutputFolder(folder);
    }
    static bool SplitFrame(ScanReader& reader, const std::string& frame) {
        return reader.SplitFrame(reinterpret_cast<const uint8_t*>(frame.data()),
                                 static_cast<uint32_t>(frame.size()));
    }
};

// Settings for a reader of its own: the build's settings with another port
// and, when given, another output folder.
inline ReaderSettings TestReaderSettings(const std::string& port, int32_t baudRate = 9600,
                                         const std::string& outputFolder = "") {
    ReaderSettings settings = ReadReaderSettings(FindSettingsLocation());
    std::memset(settings.portName, 0, sizeof settings.portName);
    port.copy(settings.portName, sizeof settings.portName - 1);
    settings.baudRate = baudRate;
    if (!outputFolder.empty()) {
        std::memset(settings.outputFolder, 0, sizeof settings.outputFolder);
        outputFolder.copy(settings.outputFolder, sizeof settings.outputFolder - 1);
        settings.outputFolderUsable = true;
    }
    return settings;
}
