// The field library as the kernel computation calls it: the EMFIELD entry of libemfield.
#pragma once

#include "mrs/kernel/kernel_inputs.h"

namespace mrs::kernel {
FieldFunction fieldLibrary();
}
