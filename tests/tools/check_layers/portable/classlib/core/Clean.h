// Portable.
#pragma once
#include <cstdint>
