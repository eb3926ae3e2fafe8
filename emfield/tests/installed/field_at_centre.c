/*
 * A program of another project, built against the installed libemfield through pkg-config
 * (scripts/check_package.sh compiles it as C89 with warnings as errors): the field at the
 * centre of a square loop over a nearly insulating earth at 1 Hz is the static field of the
 * four sides, Hz = 4 I tan(pi/4) / (2 pi R) = 2 I / (pi R) for the circumradius R, through
 * both entries, EMFIELD and emfield_fine. Exit 0 when both agree with it.
 */
#include <math.h>
#include <stdio.h>

#include <emfield.h>
#include <emfield_fine.h>

static int close_to(const char* entry, double value, double expected) {
    double error = fabs(fabs(value) - expected) / expected;
    printf("%s: |Hz| = %.6g A/m, expected %.6g (relative error %.1e)\n", entry, fabs(value), expected, error);
    return error < 1e-3;
}

int main(void) {
    const double side = 100.0, pi = 3.14159265358979;
    const double expected = 2.0 / (pi * side / sqrt(2.0)); /* I = 1 A */
    float block[EMFIELD_BLOCK_WORDS];
    char path[EMFIELD_PATH_CHARS] = "";
    double vx[5], vy[5], rx[1], ry[1], rz[1], out[6];
    double bottom[1], rho[1];
    EmfieldFineRequest request;
    int v, w, ok = 1;

    for (v = 0; v < 5; ++v) {
        vx[v] = (v == 1 || v == 2) ? side / 2 : -side / 2;
        vy[v] = (v == 2 || v == 3) ? side / 2 : -side / 2;
    }
    block[EMFIELD_WORD_NS] = 4;
    block[EMFIELD_WORD_NL] = 1;
    block[EMFIELD_WORD_NR] = 1;
    block[EMFIELD_WORD_F] = 1;
    block[EMFIELD_WORD_I] = 1;
    block[EMFIELD_WORD_DBG] = 0;
    block[EMFIELD_WORD_LAYERS] = 1000;
    block[EMFIELD_WORD_LAYERS + 1] = 1e8f;
    w = EMFIELD_VERTEX_WORD(1);
    for (v = 0; v < 5; ++v) {
        block[w++] = (float)vx[v];
        block[w++] = (float)vy[v];
        block[w++] = 0;
    }
    w = EMFIELD_RECEIVER_WORD(1, 4);
    block[w] = 0;
    block[w + 1] = 0;
    block[w + 2] = 0.01f;
    EMFIELD(block, path, (int)sizeof path);
    ok = block[EMFIELD_WORD_STATUS] == 0 && close_to("EMFIELD", block[EMFIELD_RESULT_WORD(0) + 2], expected);

    bottom[0] = 1000;
    rho[0] = 1e8;
    rx[0] = 0;
    ry[0] = 0;
    rz[0] = 0.01;
    request.vertices = 5;
    request.vx = vx;
    request.vy = vy;
    request.z0 = 0;
    request.layers = 1;
    request.bottom = bottom;
    request.rho = rho;
    request.freq_hz = 1;
    request.receivers = 1;
    request.rx = rx;
    request.ry = ry;
    request.rz = rz;
    request.ln_subdivision = 4;
    request.step_fraction = 0.01;
    ok = emfield_fine(&request, out) == 0 && close_to("emfield_fine", out[2], expected) && ok;
    return ok ? 0 : 1;
}
