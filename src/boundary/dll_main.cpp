// The DLL's entry function. The runtime has built the two objects before
// process attach and destroys them after process detach.
#include <windows.h>

#include "boundary/process_objects.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH) TheReader().CloseRead();
    return TRUE;
}
