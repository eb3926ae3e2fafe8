// The entry behind EMFIELD: unpacking and checking the FieldBlock, the field driver, clipping,
// packing, and the table and diagnostic files.
#pragma once

#include <string>

#include "emfield_fine.h"

namespace emfield {

void runEmfield(float* block, const char* path, int len);

// The finer computation behind emfield_fine (fine_field.cpp).
int runFine(const EmfieldFineRequest* request, double* out);

// Name of the table file held in the path buffer: the characters before the first NUL
// (at most 512, or len when 0 < len < 512), without trailing blanks.
std::string tableFileName(const char* path, int len);

// Fixed names of the diagnostic files, in the current folder.
inline constexpr const char* kInputEchoFile = "input1.in";
inline constexpr const char* kFieldEchoFile = "hloop.txt";

}  // namespace emfield
