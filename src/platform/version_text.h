#pragma once

#include <string>

// What --version prints: the program, the suite's version and its licence.
std::string VersionText(const char* program);
