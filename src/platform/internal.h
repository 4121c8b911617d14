#pragma once
// Helpers shared by the portable and the OS-specific code of this folder; not for others.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

// The flag of the user's stop (Ctrl-C), raised by the OS-specific handler and read by
// IsInterruptRequested; lock-free, so a signal handler may touch it.
std::atomic<bool>& GetInterruptFlag();

// Equality of two texts with ASCII letters compared without regard to case (names of
// schemes, sections and keys, file endings); other characters must match exactly.
template <class TChar>
bool EqualsNoCaseAscii(std::basic_string_view<TChar> a, std::type_identity_t<std::basic_string_view<TChar>> b)
{
    if (a.size() != b.size()) return false;
    const auto lower = [](TChar c) { return (c >= 'A' && c <= 'Z') ? static_cast<TChar>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

template <class TChar>
bool StartsWithNoCaseAscii(std::basic_string_view<TChar> text,
                           std::type_identity_t<std::basic_string_view<TChar>> prefix)
{
    return text.size() >= prefix.size() && EqualsNoCaseAscii(text.substr(0, prefix.size()), prefix);
}

template <class TChar>
bool EndsWithNoCaseAscii(std::basic_string_view<TChar> text,
                         std::type_identity_t<std::basic_string_view<TChar>> suffix)
{
    return text.size() >= suffix.size() && EqualsNoCaseAscii(text.substr(text.size() - suffix.size()), suffix);
}

// A temporary file name beside path, unique within this process and among processes.
std::wstring MakeTemporaryName(const std::wstring& path);

// The smallest thread stack the system accepts.
size_t GetMinimumThreadStackBytes();

}  // namespace platform
