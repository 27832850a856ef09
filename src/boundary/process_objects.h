#pragma once

#include "boundary/qr_encoder.h"
#include "reader/scan_reader.h"

// The two objects of the process, built at load in this order (reader, then
// encoder) and destroyed at unload in the reverse order.
ScanReader& TheReader();
QrEncoder& TheEncoder();
