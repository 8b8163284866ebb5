#pragma once
// The Chinese characters that accounts are made of: the GB2312 pairs whose
// lead and trail bytes both lie in 0xB0..0xDA, that is the level-1 zones
// 16..55 and the first three level-2 zones, positions 16..58: 43 x 43 = 1849
// characters, every one of them defined. Everything that draws, numbers or
// converts them derives from these two bytes.

inline constexpr unsigned char kHanziFirstByte = 0xB0;
inline constexpr unsigned char kHanziLastByte = 0xDA;
// The values a lead or a trail byte takes, and the characters.
inline constexpr unsigned kHanziBytesPerSide = kHanziLastByte - kHanziFirstByte + 1;
inline constexpr unsigned kHanziCount = kHanziBytesPerSide * kHanziBytesPerSide;

// Character v (0 .. kHanziCount - 1) in the order of its two bytes.
constexpr unsigned char HanziLead(unsigned v) {
    return static_cast<unsigned char>(kHanziFirstByte + v / kHanziBytesPerSide);
}
constexpr unsigned char HanziTrail(unsigned v) {
    return static_cast<unsigned char>(kHanziFirstByte + v % kHanziBytesPerSide);
}
constexpr unsigned HanziNumber(unsigned char lead, unsigned char trail) {
    return static_cast<unsigned>(lead - kHanziFirstByte) * kHanziBytesPerSide + (trail - kHanziFirstByte);
}
