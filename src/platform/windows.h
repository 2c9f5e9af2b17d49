#pragma once
// <windows.h> for the Windows side of the support layer, without the macros
// that would rename the program's own functions (DeleteFile, FindFirstFile)
// or break std::min and std::max.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef DeleteFile
#undef FindFirstFile
