// The field driver: the magnetic field of a closed horizontal wire path at height z0 over a
// layered earth, at a list of receivers, by integration of current elements along the wire.
#pragma once

#include "layered_earth.h"
#include "radial_table.h"

namespace emfield {

inline constexpr int kMaxVertices = 31;
inline constexpr int kMaxReceivers = 201;

struct FieldRequest {
    int segments = 0;  // NS; vertices 0 ... NS, the last equal to the first
    float vx[kMaxVertices] = {};
    float vy[kMaxVertices] = {};
    float z0 = 0.0f;  // height of the whole wire (m, z down)
    EarthSection earth;
    float freqHz = 0.0f;
    float currentA = 1.0f;  // |I|: scale of the results
    int receivers = 0;
    float rx[kMaxReceivers] = {};
    float ry[kMaxReceivers] = {};
    float rz[kMaxReceivers] = {};
};

// Working storage of one computation; kept per thread by the entry.
struct FieldWorkspace {
    WavenumberTables waves;
    cfloat kc[kWavenumbers];
    cfloat kd[kWavenumbers];
    RadialGrid grid;
    TransformTable table;
    bool done[kMaxReceivers];
};

enum class FieldStatus { Ok, DistanceOutOfRange };

// H (A/m) of the current |I| at every receiver: h[c][k] for component c = x, y, z and
// receiver k. The request must satisfy the entry's checks (closed path, loop in layer 1,
// receivers below the surface, counts within the capacities).
FieldStatus computeField(const FieldRequest& request, FieldWorkspace& ws,
                         cfloat (*h)[kMaxReceivers]);

}  // namespace emfield
