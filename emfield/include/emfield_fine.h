/*
 * A finer computation of the field of libemfield, for callers that need more accuracy than
 * the EMFIELD entry gives (which keeps its block, capacities and numerics unchanged).
 *
 * The same physics (a closed horizontal wire at height z0 in the top layer of a layered
 * earth, time dependence exp(+i omega t), H in A/m per ampere) with three refinements:
 *   - any number of wire vertices, so that a circle can be taken as a circle;
 *   - the Hankel-transform tables tabulated `ln_subdivision` times finer in ln r than the
 *     filter's own 0.2 step (by filter sums over wavenumber grids scaled between its nodes),
 *     which matters where the distance is many skin depths;
 *   - the whole-space field of the wire taken in closed form for every receiver, with its
 *     wavenumber-domain counterpart removed from the transforms, so that the field near the
 *     wire is exact also below the loop's own layer; its static part is integrated exactly
 *     along each side (Biot-Savart), the rest by elements.
 * The elements along the wire are `step_fraction` of their distance to the receiver long.
 *
 * Returns 0, or one of the EMFIELD_ERR_ codes of emfield.h when the request is outside the
 * domain (as for EMFIELD). Threads: each thread has its own working storage. C89 and C++.
 */
#ifndef EMFIELD_FINE_H
#define EMFIELD_FINE_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    int vertices;            /* closed path: vertex vertices - 1 equals vertex 0 */
    const double* vx;
    const double* vy;
    double z0;               /* height of the whole wire, m (z down) */
    int layers;              /* 1 ... 7 */
    const double* bottom;    /* bottom depth of each layer (the last is not used), m */
    const double* rho;       /* resistivity of each layer, ohm-m */
    double freq_hz;
    int receivers;           /* any number */
    const double* rx;
    const double* ry;
    const double* rz;        /* each > 0 */
    int ln_subdivision;      /* 1 ... 16: table points per 0.2 step in ln r */
    double step_fraction;    /* element length / distance, 0.001 ... 0.05 */
} EmfieldFineRequest;

/* out: 6 doubles per receiver, Re Hx, Re Hy, Re Hz, Im Hx, Im Hy, Im Hz. */
int emfield_fine(const EmfieldFineRequest* request, double* out);

#ifdef __cplusplus
}
#endif

#endif /* EMFIELD_FINE_H */
