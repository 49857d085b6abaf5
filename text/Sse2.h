#pragma once
// Whether the compiler offers SSE2 (every x86-64 target does): then TARVELO_HAVE_SSE2 is defined
// and its intrinsics are available. The scans that test sixteen bytes or eight units at a time
// keep a plain loop beside them for other processors.

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TARVELO_HAVE_SSE2 1
#endif
