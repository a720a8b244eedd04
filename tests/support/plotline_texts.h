#pragma once
// Texts that plotline writes around its output, as the tests expect them.

#include <string>

// The banner on the standard output, unless -q.
inline const std::string kBanner =
    "Драйвер плоттера СМ-6470, v1.0     (c) 2026 CM-6470 driver suite\n" +
    std::string(79, '-') + "\n";
