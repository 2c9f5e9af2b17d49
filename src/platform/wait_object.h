#pragma once
// What a sleep can watch besides the clock, keys and signals: a descriptor
// that becomes readable, or on Windows a handle that becomes signalled.
namespace zv {

#ifdef _WIN32
using WaitObject = void*;  // a HANDLE
inline constexpr WaitObject NO_WAIT_OBJECT = nullptr;
#else
using WaitObject = int;  // a descriptor
inline constexpr WaitObject NO_WAIT_OBJECT = -1;
#endif

}  // namespace zv
