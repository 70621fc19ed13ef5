#pragma once
// XSTD_ASAN is 1 in a build under AddressSanitizer: g++ defines
// __SANITIZE_ADDRESS__, clang answers __has_feature(address_sanitizer).

#if defined(__SANITIZE_ADDRESS__)
#define XSTD_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XSTD_ASAN 1
#endif
#endif
