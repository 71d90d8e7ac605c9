#pragma once
// The local time of a moment, from the system's thread-safe call: the two
// systems the desktop game builds for name it differently.

#include <ctime>

inline std::tm localTime(std::time_t moment) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &moment);
#else
    localtime_r(&moment, &local);
#endif
    return local;
}
