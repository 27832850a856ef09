#include <windows.h>
#include <oleauto.h>

#include "platform/platform.h"

namespace platform {

PalvixString NewResultString(const char* bytes, uint32_t length) {
    // The bytes go in as they are, not widened to UTF-16: VB6 and C# take the
    // BSTR as an ANSI string.
    return SysAllocStringByteLen(bytes, length);
}

}  // namespace platform
