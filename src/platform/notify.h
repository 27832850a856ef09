// Telling the host program that a scan has been written out.
#pragma once

#include "palvix.h"
#include "platform/serial_port.h"

namespace platform {

// Sends WM_KEYDOWN with virtual-key code 255 and 0 to window (on Linux: calls
// the handler with the same three values) and waits until it is handled.
// Nothing happens for a null window.
// On Windows the wait also ends when stop's signal is raised, so that a
// stopping reader thread leaves by itself instead of being ended inside the
// system's message calls, where a forced end would leave their locks held
// and hang the host's window thread.
void NotifyScan(PalvixWindow window, const StoppableRead& stop);

}  // namespace platform
