#include "ports_command.h"

#include <cstdio>

#include "command_arguments.h"
#include "palvix.h"

namespace {

std::string OrDash(const char* text) { return text != nullptr && text[0] != '\0' ? text : "-"; }

}  // namespace

// One line a port, its fields apart by tabs (a '-' for what is not known):
//   NAME  VID:PID  DESCRIPTION  MANUFACTURER  SERIAL  BY-ID
int RunPorts(const std::vector<std::string>& arguments) {
    if (!arguments.empty()) return CommandUsageError("unexpected argument '" + arguments[0] + "'");
    PalvixPortList* list = nullptr;
    PalvixReaderStatus status = palvix_ports_list(&list);
    if (status != PALVIX_READER_OK)
        return Fail(std::string("cannot list the serial ports: ") + palvix_reader_describe(status), 1);
    std::size_t count = palvix_ports_count(list);
    for (std::size_t i = 0; i < count; ++i) {
        const PalvixPortInfo* port = palvix_ports_at(list, i);
        char ids[16] = "-";
        if (port->usb) std::snprintf(ids, sizeof ids, "%04x:%04x", port->vendor_id, port->product_id);
        std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", port->name, ids, OrDash(port->description).c_str(),
                    OrDash(port->manufacturer).c_str(), OrDash(port->serial_number).c_str(),
                    OrDash(port->by_id).c_str());
    }
    if (count == 0) std::fprintf(stderr, "palvix: no serial ports found\n");
    palvix_ports_free(list);
    return 0;
}
