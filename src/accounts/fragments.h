#pragma once
// The three parts of an account: lowercase letters, Chinese characters and
// digits, each drawn one character at a time.
//
// Each call seeds the random source once before anything else, whatever the
// count, and calls the pump once after every character and at no other time.
// A count below 1 gives the empty text. When the pump says that the program
// is quitting, the generator stops early with what it has.
//
// The Chinese characters are those of accounts/hanzi_range.h.

#include <cstdint>

#include "text/text.h"

Text RandomLetters(std::int32_t count);
Text RandomHanzi(std::int32_t count);
Text RandomDigits(std::int32_t count);
