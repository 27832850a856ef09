// Telling the host program that a scan has been written out.
#pragma once

#include "palvix.h"

namespace platform {

// Sends WM_KEYDOWN with virtual-key code 255 and 0 to window (on Linux: calls
// the handler with the same three values) and waits until it is handled.
// Nothing happens for a null window.
void NotifyScan(PalvixWindow window);

}  // namespace platform
