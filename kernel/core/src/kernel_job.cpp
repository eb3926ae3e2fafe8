#include "mrs/kernel/kernel_job.h"

namespace mrs::kernel {

KernelJob initialJob() {
    KernelJob job;
    job.section[0] = 1;                                      // one layer
    job.section[ResistivitySection::bottomIndex(0)] = 0;     // m
    job.section[ResistivitySection::resistivityIndex(0)] = 10000;  // ohm-m
    return job;
}

}  // namespace mrs::kernel
