// Portable: standard and POSIX headers, and project headers of its own layer.
#include "classlib/core/Clean.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vector>
