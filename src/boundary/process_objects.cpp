#include "boundary/process_objects.h"

// One translation unit, so the order of construction is the order written.
namespace {
ScanReader reader;
QrEncoder encoder;
}  // namespace

ScanReader& TheReader() { return reader; }
QrEncoder& TheEncoder() { return encoder; }
