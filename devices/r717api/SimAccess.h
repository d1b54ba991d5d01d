// How q717api.dll reaches the simulated modules: r717api.dll owns the process's one
// simulation library and hands out a pointer to it (exported by name, not part of the
// public interface).
#pragma once

#include "devices/sim/SimLibrary.h"

extern "C" kestrum::sim::Library* KestrumSim_Library();
