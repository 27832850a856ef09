/* Prints the version resource of a DLL as Windows shows it in the file's
 * properties: "FILEVERSION a.b.c.d FileVersion ProductVersion".
 *   version_check PATH */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

/* The result points into `block` and lives only as long as it does. Strings are sought under one
   fixed language and code page, so those stored under another give "(none)". */
static const char* Text(void* block, const char* name) {
    char query[128];
    snprintf(query, sizeof query, "\\StringFileInfo\\040904E4\\%s", name);
    char* value = NULL;
    UINT length = 0;
    if (!VerQueryValueA(block, query, (void**)&value, &length) || length == 0) return "(none)";
    return value;
}

/* Exits with 2 without a path, 1 when the version information can't be read, and 0 once the line
   is printed. */
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
    if (size == 0) return 1;
    void* block = malloc(size);
    if (!GetFileVersionInfoA(argv[1], 0, size, block)) return 1;
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    if (!VerQueryValueA(block, "\\", (void**)&fixed, &length)) return 1;
    printf("FILEVERSION %lu.%lu.%lu.%lu %s %s\n", HIWORD(fixed->dwFileVersionMS),
           LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
           LOWORD(fixed->dwFileVersionLS), Text(block, "FileVersion"),
           Text(block, "ProductVersion"));
    /* Freed only after printing, since `fixed` and both strings point into it. */
    free(block);
    return 0;
}
