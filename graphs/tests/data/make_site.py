#!/usr/bin/env python3
"""Writes site.qov and site.qid: a synthetic four-layer sounding with twelve pulse moments,
in the layout the inversion writes, for the picture of `mrs plot` and the loader tests.

The numbers are made up to look like a sandy aquifer under a dry top layer (they are not the
output of an inversion): e0(q) of the FID rises to about 250 nV near q = 2000 A-ms and falls
again, T2* follows the layer that dominates each pulse moment, the noise is about 12 nV.
Run it again to rebuild the two files; the random generator is seeded.
"""
import math
import random

random.seed(7)

# top, bottom (m), water content (%), T2* (ms)
layers = [(0.0, 2.0, 4.0, 60.0), (2.0, 9.0, 27.0, 260.0), (11.0, 24.0, 14.0, 150.0),
          (24.0, 45.0, 3.5, 90.0)]
f0 = 2083.4
q = [120 * 1.33 ** k for k in range(12)]
dt = 1.0   # ms
W = 200    # samples in the window

out = []
out.append("".join(" %4i" % h for h in [3000, 1, 2400, 20, 2400, 40, 0, 0, 0, 0, 0]) + "\n")
out.append("%4i %4i %3i %5.1f %3i %5.1f \n" % (len(layers), len(q), 64, f0, 1, 100.0))
cp = 0.02  # m/s per s^2 of T2*, a common order for sands
for top, bottom, w, t2 in layers:
    t1 = 0.0
    perm = cp * (w / 100.0) * (t2 / 1000.0) ** 2
    out.append("%3.1f %3.1f %3.1f %3.4f %6.1f %3.4f  %6.1f %e %e\n" % (
        top, bottom, top + (bottom - top) * 0.5, w, t2, w * 1.04, t1, perm, perm * (bottom - top)))

records = []
for k, qk in enumerate(q):
    x = math.log(qk / 2000.0)
    model = 250.0 * math.exp(-0.5 * (x / 0.9) ** 2) + 20.0
    e0 = model + random.gauss(0, 8)
    t2 = 90 + 170 * math.exp(-0.5 * ((x + 0.3) / 0.8) ** 2) + random.gauss(0, 10)
    freq = f0 + random.gauss(0, 0.4)
    phase = 20 + 40 * math.tanh(x) + random.gauss(0, 4)
    noise = 12 + random.gauss(0, 2)
    mean1 = e0 * 0.55
    records.append(dict(q=qk, e0=e0, model=model, t2=t2, f=freq, ph=phase, noise=noise))
    vals = [qk, e0, model, t2, freq, phase, noise, mean1, mean1 / (noise + 0.001), 1.0,
            0.0, 0.0, 0.0, model, 0.0, 0.0, 0.0, e0 * 1.02, 0.0]
    out.append(("%6.3f %6.3f %6.3f %6.3f %6.1f %6.3f %6.1f %6.2f %6.2f %6.1f"
                " %6.1f %6.3f %6.2f %6.3f %6.3f %6.1f %6.3f %6.3f %6.3f\n") % tuple(vals))
open("site.qov", "w").write("".join(out))

signals = []
for r in records:
    signals.append([r["e0"] * math.exp(-i * dt / r["t2"]) + random.gauss(0, r["noise"])
                    for i in range(W)])
offsets = [abs(min(0.0, min(signals[0]))) + 1]
M = max(0.0, max(max(s) for s in signals))
for _ in records:
    offsets.append(offsets[-1] + M)
lines = [" %i\n" % W, "".join(" %6.1f" % a for a in offsets) + "\n"]
for i in range(W):
    lines.append("%6.2f " % (i * dt) + "".join(" %6.0f" % s[i] for s in signals) + "\n")
open("site.qid", "w").write("".join(lines))
