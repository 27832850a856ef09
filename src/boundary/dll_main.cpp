// The DLL's entry function. The runtime has built the two objects before
// process attach and destroys them after process detach. At detach the
// reader is stopped first; reserved is set when the whole process ends.
#include <windows.h>

#include "boundary/process_objects.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH) TheReader().StopAtUnload(reserved != nullptr);
    return TRUE;
}
