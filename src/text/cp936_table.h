#pragma once
// Code page 936 as Windows writes it, compiled into the program from ICU's
// converter "windows-936-2000" at build time (cp936_table_generator.cpp).
//
// A code is a single byte (below 0x100) or a pair, lead << 8 | trail. Both
// tables hold only mappings that go both ways; 0 means none. ASCII maps to
// itself, except U+0000, which has no code here.

#include <cstdint>

extern const std::uint16_t kCp936CodeToUnit[65536];  // by code: the UTF-16 unit
extern const std::uint16_t kCp936UnitToCode[65536];  // by UTF-16 unit: the code
