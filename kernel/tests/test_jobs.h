// Jobs shared by the kernel tests.
#pragma once

#include "mrs/kernel/kernel_job.h"

namespace mrs::kernel::testing {

// The job of the golden files golden_job.qmc and golden_default.qcc (before the writer
// clears the first reserved numbers): values that round up and down, negative values, a
// wide number and all six layers.
inline KernelJob goldenJob() {
    KernelJob job;
    job.transmitter.v = {3, 80.5, -45.125, 2, 12.3456, -7.891, 10};
    job.receiver.v = {0, 0.004, 359.999, 1, 0, 0, -1000};
    job.computing.v = {2345.678, 60, -0.5, 40, 1000000, 0, 1};
    job.section.v = {6, 0.04, 10000, 1.5, 0.1, 12.345, 250, 30, 33.333, 99.995, 5, 150, 12};
    job.reservedA.v = {77, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    job.reservedB.v = {-3, -2.5, 123456789.12};
    job.frequencyShift.v = {2, 100, 2000, 500, 2005.5, 1500, 2010.25};
    job.parameterFilePath = "/home/survey/site 7/job.qmc";
    job.loopPicturePath = "c:";
    return job;
}

// A job that passes every check: a 100 m circular loop, 2000 Hz, 60 degrees north, 40 ms
// pulse, Qmax 10000 A-ms, three layers down to 150 m, maximum depth 100 m.
inline KernelJob validJob() {
    KernelJob job = initialJob();
    job.transmitter.v = {1, 100, 0, 1, 0, 0, 0};
    job.receiver.v = {1, 100, 0, 1, 0, 0, 0};
    job.computing.v = {2000, -60, 100, 40, 10000, 0, 0};
    job.section.v = {3, 5, 100, 30, 20, 150, 500, 0, 0, 0, 0, 0, 0};
    return job;
}

}  // namespace mrs::kernel::testing
