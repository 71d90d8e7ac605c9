#pragma once
// What the C++ library of Debian's emscripten (libc++ 14) lacks of C++20 and the
// game uses: std::ranges::find, all_of and count_if on whole ranges, from_chars
// for doubles, and bit_cast. Included ahead of every source of the browser build only; a newer
// library has them all, and this header must then go.

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

namespace std::ranges {

struct LibcxxCompatFind {
    template <typename Range, typename Value, typename Projection = std::identity>
    constexpr auto operator()(Range&& range, const Value& value, Projection projection = {}) const {
        auto at = std::begin(range);
        for (const auto end = std::end(range); at != end; ++at)
            if (std::invoke(projection, *at) == value) break;
        return at;
    }
};
inline constexpr LibcxxCompatFind find{};

struct LibcxxCompatAllOf {
    template <typename Range, typename Predicate>
    constexpr bool operator()(Range&& range, Predicate predicate) const {
        for (auto&& element : range)
            if (!std::invoke(predicate, element)) return false;
        return true;
    }
};
inline constexpr LibcxxCompatAllOf all_of{};

struct LibcxxCompatCountIf {
    template <typename Range, typename Predicate>
    constexpr std::ptrdiff_t operator()(Range&& range, Predicate predicate) const {
        std::ptrdiff_t n = 0;
        for (auto&& element : range)
            if (std::invoke(predicate, element)) ++n;
        return n;
    }
};
inline constexpr LibcxxCompatCountIf count_if{};

}  // namespace std::ranges

namespace std {

template <typename To, typename From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}

// The decimal form only, as the game reads it; strtod rounds correctly, as
// from_chars does, and the browser build has only the C locale.
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    const std::string text(first, last);
    if (text.empty() || text.front() == '+' || std::isspace(static_cast<unsigned char>(text.front())))
        return {first, errc::invalid_argument};
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = parsed;
    return {stop, errc{}};
}

}  // namespace std

#endif
