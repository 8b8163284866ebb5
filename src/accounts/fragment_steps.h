#pragma once
// The frame and the per-character steps of the three fragment generators, for
// whatever the characters go into: the window's texts (fragments.cpp) or the
// command-line tool's output buffer, which makes the same bytes without a
// value per fragment.
//
// `out` takes AppendByte(char) and AppendHanzi(lead, trail); `pump` is called
// once after every character and returns false to stop (the program is
// quitting); the generator then returns false too. Every call seeds the
// random source once before anything else, whatever the count. The draws are
// on the thread's random state, or on `state` where one is given.

#include <cstdint>

#include "accounts/hanzi_range.h"
#include "accounts/random.h"

// A draw of 38..80 taken as the byte 256 - r: 0xDA down to 0xB0.
inline unsigned char HanziByte(RandomState& state) {
    return static_cast<unsigned char>(256 - RandomInFixedRange<256 - kHanziLastByte, 256 - kHanziFirstByte>(state));
}

// One character of each kind, as the window draws it.
template <class Out>
void DrawLetter(Out& out, RandomState& state = random_detail::g_state) {
    out.AppendByte(static_cast<char>(RandomInFixedRange<97, 122>(state)));
}
template <class Out>
void DrawHanzi(Out& out, RandomState& state = random_detail::g_state) {
    const unsigned char lead = HanziByte(state);  // drawn before the trail byte
    const unsigned char trail = HanziByte(state);
    out.AppendHanzi(lead, trail);
}
template <class Out>
void DrawDigit(Out& out, RandomState& state = random_detail::g_state) {
    out.AppendByte(static_cast<char>('0' + RandomInFixedRange<1, 10>(state) - 1));
}

// The frame: one seeding, then for each character its step and one pump.
template <class Out, class Pump, class Step>
bool GenerateFragment(std::int32_t count, Out& out, Pump&& pump, Step step, RandomState& state) {
    SeedRandom(state);
    for (std::int32_t i = 0; i < count; ++i) {
        step(out, state);
        if (!pump()) return false;
    }
    return true;
}

template <class Out, class Pump>
bool GenerateLetters(std::int32_t count, Out& out, Pump&& pump, RandomState& state = random_detail::g_state) {
    return GenerateFragment(
        count, out, pump, [](Out& to, RandomState& on) { DrawLetter(to, on); }, state);
}

template <class Out, class Pump>
bool GenerateHanzi(std::int32_t count, Out& out, Pump&& pump, RandomState& state = random_detail::g_state) {
    return GenerateFragment(
        count, out, pump, [](Out& to, RandomState& on) { DrawHanzi(to, on); }, state);
}

template <class Out, class Pump>
bool GenerateDigits(std::int32_t count, Out& out, Pump&& pump, RandomState& state = random_detail::g_state) {
    return GenerateFragment(
        count, out, pump, [](Out& to, RandomState& on) { DrawDigit(to, on); }, state);
}
