// The timing of the timed reports (programs, not tests) that set our code beside the platform's.
#pragma once

#include "classlib/core/WinApi.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

// Seconds that body takes, its drawing flushed.
inline double TimeOnce(const std::function<void()>& body) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  body();
  GdiFlush();
  QueryPerformanceCounter(&end);
  return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

// Prints BM_<name>_ours<args> and BM_<name>_<other><args>, each the best of 25 runs, and the ratio
// ours / other. The two are measured in turn, so that a busy machine slows both alike.
inline void CompareTimes(const char* name, const char* other, const char* args, const std::function<void()>& ours,
                         const std::function<void()>& theirs) {
  double bestOurs = 1e9, bestTheirs = 1e9;
  for (int run = 0; run < 25; ++run) {
    bestOurs = std::min(bestOurs, TimeOnce(ours));
    bestTheirs = std::min(bestTheirs, TimeOnce(theirs));
  }
  const std::string oursName = std::string("BM_") + name + "_ours" + args;
  const std::string theirName = std::string("BM_") + name + "_" + other + args;
  std::printf("%-32s %9.3f ms\n%-32s %9.3f ms\n  ratio ours/%s %.3f\n", oursName.c_str(), bestOurs * 1e3,
              theirName.c_str(), bestTheirs * 1e3, other, bestOurs / bestTheirs);
}
