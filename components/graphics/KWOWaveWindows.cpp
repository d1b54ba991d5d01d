// The platform's sound calls: sndPlaySoundA from memory and the count of wave output devices.
#include "classlib/core/WinApi.h"
#include "components/graphics/KWOWave.h"

#include <mmsystem.h>

namespace {

bool playSound(const void* sound, unsigned flags) {
  return sndPlaySoundA(static_cast<const char*>(sound), flags) != FALSE;
}

unsigned waveOutDevices() { return waveOutGetNumDevs(); }

}  // namespace

TKWOSoundCalls KWOPlatformSoundCalls() { return {&playSound, &waveOutDevices}; }
