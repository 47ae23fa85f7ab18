// Type traits for the core's containers, from the compilers themselves:
// the standard ones also check that the type is complete, through a chain
// of templates for each trait and type, and the containers asked them of
// every element and optional type in every unit.
#pragma once

namespace quenzel::lang::detail {

template <class T>
inline constexpr bool trivially_copyable = __is_trivially_copyable(T);
template <class T>
inline constexpr bool trivially_destructible =
#if defined(__clang__)
    __is_trivially_destructible(T);
#else
    __has_trivial_destructor(T);
#endif
template <class T, class... Args>
inline constexpr bool constructible = __is_constructible(T, Args...);
template <class T, class... Args>
inline constexpr bool nothrow_constructible = __is_nothrow_constructible(T, Args...);
template <class T>
inline constexpr bool trivially_default_constructible = __is_trivially_constructible(T);

}  // namespace quenzel::lang::detail
