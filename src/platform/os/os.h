// Millisecond sleep and a monotonic clock, with a virtual clock for tests: while the virtual clock
// is on, Sleep only moves it forward, so timed protocols run at full speed. The clock counts
// microseconds underneath, for waits shorter than a millisecond.
#pragma once

#include <cstdint>

// Blocks the calling thread for ms milliseconds (or advances the virtual clock by ms).
void Sleep(unsigned ms);
// The same for us microseconds.
void Sleep_Us(unsigned us);
// Milliseconds since an arbitrary start, never going backwards; the virtual time when it is on.
std::int64_t Clock_Ms();
// The same clock in microseconds.
std::int64_t Clock_Us();

// Switches the virtual clock on (starting at 0) or off.
void Use_Virtual_Clock(bool on);
bool Virtual_Clock();
// Advances the virtual clock without a Sleep call (a simulated device waiting on its own).
void Advance_Virtual_Clock(unsigned ms);
void Advance_Virtual_Clock_Us(std::int64_t us);
// Called with the length of every Sleep before it starts (what shows during a pause); nullptr
// for none.
void Set_Sleep_Observer(void (*observer)(unsigned ms));
