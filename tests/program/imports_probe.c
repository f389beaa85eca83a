/* A library that needs zlib1.dll: the import check must refuse it. */
#include <zlib.h>

__declspec(dllexport) const char* importsProbeVersion(void) { return zlibVersion(); }
