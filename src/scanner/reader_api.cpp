// The reader functions of palvix.h: options checked and turned into a
// session's settings, and the port listing handed out as C structures.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "palvix.h"
#include "platform/port_listing.h"
#include "scanner/scanner_session.h"

namespace {

constexpr uint32_t kMaxSilenceMs = 60000;
constexpr uint32_t kMinReconnectMs = 10;
constexpr uint32_t kMaxReconnectMs = 600000;

// The options a caller built against this or an older header gave: fields
// beyond its size keep their defaults, and a newer caller's fields beyond
// ours are not looked at.
bool TakeOptions(const PalvixReaderOptions* given, PalvixReaderOptions* options) {
    palvix_reader_options_init(options);
    if (given == nullptr) return true;
    if (given->size < sizeof given->size) return false;
    std::size_t known = given->size < sizeof *options ? given->size : sizeof *options;
    std::memcpy(reinterpret_cast<unsigned char*>(options) + sizeof options->size,
                reinterpret_cast<const unsigned char*>(given) + sizeof given->size,
                known - sizeof given->size);
    options->size = sizeof *options;
    return true;
}

bool IsFlag(int32_t value) { return value == 0 || value == 1; }

bool CheckOptions(const PalvixReaderOptions& options) {
    bool framingKnown = options.framing == PALVIX_FRAME_BY_SILENCE ||
                        (options.framing == PALVIX_FRAME_BY_SUFFIX && options.suffix_length > 0);
    return options.baud_rate > 0 && options.data_bits >= 5 && options.data_bits <= 8 &&
           options.parity >= PALVIX_PARITY_NONE && options.parity <= PALVIX_PARITY_SPACE &&
           (options.stop_bits == 1 || options.stop_bits == 2) &&
           options.flow_control >= PALVIX_FLOW_NONE && options.flow_control <= PALVIX_FLOW_XON_XOFF &&
           IsFlag(options.dtr) && IsFlag(options.rts) && framingKnown && options.silence_ms >= 1 &&
           options.silence_ms <= kMaxSilenceMs && options.suffix_length <= 2 &&
           IsFlag(options.symbology_ids) && IsFlag(options.reconnect) &&
           options.reconnect_ms >= kMinReconnectMs && options.reconnect_ms <= kMaxReconnectMs &&
           (options.part_folder == nullptr || options.part_folder[0] != '\0');
}

scanner::SessionSettings SettingsOf(const char* port, const PalvixReaderOptions& options) {
    scanner::SessionSettings settings;
    settings.port = port;
    settings.line.baudRate = options.baud_rate;
    settings.line.dataBits = static_cast<uint8_t>(options.data_bits);
    settings.line.parity = static_cast<platform::Parity>(options.parity);
    settings.line.stopBits = static_cast<uint8_t>(options.stop_bits);
    settings.line.flow = static_cast<platform::FlowControl>(options.flow_control);
    settings.line.dtr = options.dtr == 1;
    settings.line.rts = options.rts == 1;
    settings.frameBySuffix = options.framing == PALVIX_FRAME_BY_SUFFIX;
    settings.silenceMs = options.silence_ms;
    std::memcpy(settings.suffix.bytes, options.suffix, sizeof settings.suffix.bytes);
    settings.suffix.length = options.suffix_length;
    settings.symbologyIds = options.symbology_ids == 1;
    if (options.part_folder != nullptr) settings.partFolder = options.part_folder;
    settings.reconnect = options.reconnect == 1;
    settings.reconnectMs = options.reconnect_ms;
    return settings;
}

}  // namespace

// The list and the texts its entries point into.
struct PalvixPortList {
    std::vector<platform::PortDescription> descriptions;
    std::vector<PalvixPortInfo> entries;
};

extern "C" {

void PALVIX_CALL palvix_reader_options_init(PalvixReaderOptions* options) {
    if (options == nullptr) return;
    *options = PalvixReaderOptions{};
    options->size = sizeof *options;
    options->baud_rate = 9600;
    options->data_bits = 8;
    options->parity = PALVIX_PARITY_NONE;
    options->stop_bits = 1;
    options->flow_control = PALVIX_FLOW_NONE;
    options->dtr = 1;
    options->rts = 1;
    options->framing = PALVIX_FRAME_BY_SILENCE;
    options->silence_ms = 200;
    options->suffix[0] = 0x0D;  // CR, which most scanners send
    options->suffix_length = 1;
    options->reconnect_ms = 1000;
}

PalvixReaderStatus PALVIX_CALL palvix_reader_open(const char* port,
                                                  const PalvixReaderOptions* options,
                                                  PalvixReaderCallback callback, void* user,
                                                  PalvixReader** reader) {
    if (reader == nullptr) return PALVIX_READER_BAD_ARGUMENT;
    *reader = nullptr;
    PalvixReaderOptions taken;
    if (port == nullptr || port[0] == '\0' || !TakeOptions(options, &taken) || !CheckOptions(taken))
        return PALVIX_READER_BAD_ARGUMENT;
    scanner::SessionSettings settings;
    try {
        settings = SettingsOf(port, taken);
    } catch (const std::bad_alloc&) {
        return PALVIX_READER_NO_RESOURCES;
    }
    scanner::ScannerSession* session = nullptr;
    PalvixReaderStatus status =
        scanner::ScannerSession::Open(std::move(settings), callback, user, &session);
    *reader = reinterpret_cast<PalvixReader*>(session);
    return status;
}

void PALVIX_CALL palvix_reader_close(PalvixReader* reader) {
    if (reader != nullptr) reinterpret_cast<scanner::ScannerSession*>(reader)->Close();
}

PalvixReaderStatus PALVIX_CALL palvix_reader_write(PalvixReader* reader, const void* bytes,
                                                   size_t length) {
    if (reader == nullptr || (bytes == nullptr && length > 0)) return PALVIX_READER_BAD_ARGUMENT;
    return reinterpret_cast<scanner::ScannerSession*>(reader)->Write(
        static_cast<const uint8_t*>(bytes), length);
}

const char* PALVIX_CALL palvix_reader_describe(PalvixReaderStatus status) {
    switch (status) {
        case PALVIX_READER_OK: return "done";
        case PALVIX_READER_NO_SUCH_PORT: return "no such device";
        case PALVIX_READER_NO_PERMISSION: return "no permission";
        case PALVIX_READER_BUSY: return "busy: another program holds it";
        case PALVIX_READER_NOT_SERIAL: return "it is no serial port";
        case PALVIX_READER_BAD_SETTINGS: return "it refuses that speed or its settings";
        case PALVIX_READER_BAD_ARGUMENT: return "bad argument";
        case PALVIX_READER_PORT_FAILED: return "the port failed";
        case PALVIX_READER_NO_RESOURCES: return "out of memory or threads";
        case PALVIX_READER_NOT_CONNECTED: return "the device is gone";
    }
    return "unknown status";
}

PalvixReaderStatus PALVIX_CALL palvix_ports_list(PalvixPortList** list) {
    if (list == nullptr) return PALVIX_READER_BAD_ARGUMENT;
    *list = nullptr;
    auto* made = new (std::nothrow) PalvixPortList;
    if (made == nullptr) return PALVIX_READER_NO_RESOURCES;
    try {
        if (!platform::ListSerialPorts(&made->descriptions)) {
            delete made;
            return PALVIX_READER_PORT_FAILED;
        }
        for (const platform::PortDescription& port : made->descriptions) {
            PalvixPortInfo entry = {};
            entry.size = sizeof entry;
            entry.name = port.name.c_str();
            entry.description = port.description.c_str();
            entry.manufacturer = port.manufacturer.c_str();
            entry.serial_number = port.serialNumber.c_str();
            entry.by_id = port.byId.c_str();
            entry.usb = port.usb ? 1 : 0;
            entry.vendor_id = port.vendorId;
            entry.product_id = port.productId;
            made->entries.push_back(entry);
        }
    } catch (const std::bad_alloc&) {
        delete made;
        return PALVIX_READER_NO_RESOURCES;
    }
    *list = made;
    return PALVIX_READER_OK;
}

size_t PALVIX_CALL palvix_ports_count(const PalvixPortList* list) {
    return list == nullptr ? 0 : list->entries.size();
}

const PalvixPortInfo* PALVIX_CALL palvix_ports_at(const PalvixPortList* list, size_t index) {
    if (list == nullptr || index >= list->entries.size()) return nullptr;
    return &list->entries[index];
}

void PALVIX_CALL palvix_ports_free(PalvixPortList* list) { delete list; }

}  // extern "C"
