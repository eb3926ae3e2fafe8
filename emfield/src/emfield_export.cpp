// The one exported symbol of libemfield.
#include "emfield.h"
#include "entry.h"

extern "C" __attribute__((visibility("default"))) void EMFIELD(float* block, char* path,
                                                               int len) {
    emfield::runEmfield(block, path, len);
}
