/*
 * Keeps one global pump, never null, which CallPump calls directly.
 */
#include "accounts/pump.h"

namespace {

bool PumpNothing() { return true; }

PumpHook g_pump = &PumpNothing;

}  // namespace

void SetPumpHook(PumpHook hook) { g_pump = hook ? hook : &PumpNothing; }

bool CallPump() { return g_pump(); }
