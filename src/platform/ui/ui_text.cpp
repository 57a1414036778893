// Formatting into fixed buffers and searching for a pattern in a byte buffer.
#include "platform/ui/ui.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

int FmtN(char* target, std::size_t capacity, const char* format, ...) {
    if (!target || capacity == 0) return 0;
    if (!format) {
        target[0] = '\0';
        return 0;
    }
    // "%s<" names the target's type; it produces nothing.
    if (std::strncmp(format, "%s<", 3) == 0) format += 3;
    // Formatted into a buffer of our own first, because an argument may be the target itself.
    char small[512];
    std::vector<char> large;
    char* buffer = small;
    if (capacity > sizeof small) {
        large.resize(capacity);
        buffer = large.data();
    }
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, capacity, format, args);
    va_end(args);
    if (n < 0) {
        target[0] = '\0';
        return 0;
    }
    std::size_t length = std::min(static_cast<std::size_t>(n), capacity - 1);
    std::memcpy(target, buffer, length);
    target[length] = '\0';
    return static_cast<int>(length);
}

// An empty pattern matches at once: at start, from either side.
int FindPattern(const char* buffer, int start, int count, const char* pattern, int caseSensitive, int fromRight) {
    if (!buffer || !pattern || start < 0) return -1;
    const char* base = buffer + start;
    std::size_t length;
    if (count < 0) {
        length = std::strlen(base);
    } else {
        length = static_cast<std::size_t>(count);
    }
    const std::size_t m = std::strlen(pattern);
    if (m == 0) return start;
    if (m > length) return -1;

    auto equal = [&](std::size_t at) {
        if (caseSensitive) return std::memcmp(base + at, pattern, m) == 0;
        for (std::size_t i = 0; i < m; ++i)
            if (std::tolower(static_cast<unsigned char>(base[at + i])) !=
                std::tolower(static_cast<unsigned char>(pattern[i])))
                return false;
        return true;
    };
    const std::size_t last = length - m;
    if (fromRight) {
        for (std::size_t at = last + 1; at-- > 0;)
            if (equal(at)) return start + static_cast<int>(at);
    } else {
        for (std::size_t at = 0; at <= last; ++at)
            if (equal(at)) return start + static_cast<int>(at);
    }
    return -1;
}
