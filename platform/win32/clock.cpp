// The Windows backend's clock for the frame pacer: the performance counter
// and a high-resolution waitable timer.
#include <windows.h>

#include "platform/platform.h"

// After the Windows headers.
#include <mmsystem.h>

namespace {

// The performance counter, in nanoseconds.
int64_t CounterNow(void*) {
    static const int64_t frequency = [] {
        LARGE_INTEGER value{};
        QueryPerformanceFrequency(&value);
        return int64_t(value.QuadPart);
    }();
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    const int64_t ticks = count.QuadPart;
    return ticks / frequency * PACER_NANOSECONDS_PER_SECOND +
           ticks % frequency * PACER_NANOSECONDS_PER_SECOND / frequency;
}

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// A high-resolution waitable timer where the system has one (Windows 10
// 1803 on), else an ordinary one with the system's timer at 1 ms.
HANDLE FrameTimer() {
    static HANDLE timer = [] {
        HANDLE made = CreateWaitableTimerExW(
            nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
        if (made == nullptr) {
            timeBeginPeriod(1);
            made = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        }
        return made;
    }();
    return timer;
}

// Waits for the timer, then yields the last fraction until the deadline:
// a timer may fire up to its resolution early or late.
void CounterSleepUntil(void* context, int64_t deadline) {
    constexpr int64_t SPIN = 500000;  // the last half millisecond
    HANDLE timer = FrameTimer();
    int64_t now = CounterNow(context);
    if (timer != nullptr && deadline - now > SPIN) {
        LARGE_INTEGER due{};
        due.QuadPart = -(deadline - now - SPIN) / 100;  // relative, in 100 ns
        if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
            WaitForSingleObject(timer, INFINITE);
        }
    }
    while ((now = CounterNow(context)) < deadline) {
        if (deadline - now > SPIN) {
            Sleep(1);
        } else {
            SwitchToThread();
        }
    }
}

}  // namespace

PacerClock PlatformClock() {
    return PacerClock{CounterNow, CounterSleepUntil, nullptr};
}
