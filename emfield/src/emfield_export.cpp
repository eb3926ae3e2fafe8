// The exported symbols of libemfield: the entry EMFIELD and the finer emfield_fine.
#include "emfield.h"
#include "emfield_fine.h"
#include "entry.h"

extern "C" __attribute__((visibility("default"))) void EMFIELD(float* block, char* path,
                                                               int len) {
    emfield::runEmfield(block, path, len);
}

extern "C" __attribute__((visibility("default"))) int emfield_fine(const EmfieldFineRequest* request,
                                                                  double* out) {
    return emfield::runFine(request, out);
}
