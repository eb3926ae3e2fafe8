#include "mrs/kernel/field_library.h"

#include "emfield.h"

namespace mrs::kernel {
FieldFunction fieldLibrary() { return &EMFIELD; }
}  // namespace mrs::kernel
