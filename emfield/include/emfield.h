/*
 * libemfield: the time-harmonic magnetic field of a closed horizontal wire loop over a
 * horizontally layered earth.
 *
 * One entry:
 *
 *     void EMFIELD(float* block, char* path, int len);
 *
 * The caller owns a block of 32-bit floats (the FieldBlock) that holds the whole request;
 * the entry reads it and writes the results over it. Counts and switches travel as floats
 * holding whole numbers and are truncated toward zero. Lengths are metres in a right-handed
 * frame whose z axis points down: the ground surface is z = 0, depths are positive.
 *
 * Input layout (word index from 0):
 *
 *   0            NS   number of straight wire segments, 1 ... 30 (NS + 1 vertices follow)
 *   1            NL   number of layers, 1 ... 7 (the last one is the underlying half-space)
 *   2            NR   number of receiver points, 0 ... 75
 *   3            F    frequency, Hz
 *   4            I    current amplitude, A; |I| scales the results, a negative sign also
 *                     asks for the text table file at `path`
 *   5            DBG  diagnostics: 0 none, 1 input echo "input1.in", 2 per-receiver field
 *                     "hloop.txt", 3 both (both in the current folder); negative: compute
 *                     nothing, return DBG as the status and leave the result words alone
 *   6 ...        NL pairs (bottom depth of layer i in m, resistivity of layer i in ohm-m),
 *                top layer first; bottom depths increase downward; the bottom depth of
 *                the last layer is not used
 *   next         NS + 1 vertices (x, y, z) in m: the closed wire path. The last vertex
 *                repeats the first (equal x and y). The whole wire lies at the height
 *                z0 = z of the first vertex, on or below the surface and within the top
 *                layer: 0 <= z0, and z0 < (bottom of layer 1) when NL > 1.
 *   next         NR receivers (x, y, z) in m, each below the surface (z > 0)
 *
 * Output layout (written over the block):
 *
 *   0            status: DBG as an integer-valued float on success (0 for an ordinary call);
 *                a negative value means that no result word was written
 *   1 + 6k + 0..5  receiver k from 0: Re Hx, Re Hy, Re Hz, Im Hx, Im Hy, Im Hz in A/m for
 *                the current |I| (time dependence exp(+i omega t)); a part whose magnitude
 *                is below 1E-20 or above 1E20 is returned as 0
 *
 * The block must hold max(6 + 2 NL + 3 (NS + 1) + 3 NR, 1 + 6 NR) words; EMFIELD_BLOCK_WORDS
 * is always enough.
 *
 * Path buffer: `path` points at the name of the text table file (written only when I < 0),
 * followed by a NUL or by blanks; the name ends at the first NUL or before its trailing
 * blanks. At most EMFIELD_PATH_CHARS characters are read, fewer when 0 < len < 512.
 * A table or diagnostic file that cannot be created is skipped; the results still come back.
 *
 * Threads: every thread has its own working tables, so EMFIELD may run in several threads
 * at once; each call gives the same results as the same call made alone. (The diagnostic
 * files have fixed names: threads that ask for them overwrite each other's.)
 *
 * The header is C89 (and C++): the word helpers are macros, and also inline functions for
 * C99 and C++. Build with `pkg-config --cflags --libs emfield`; the finer entry emfield_fine
 * of the same library is declared in emfield_fine.h.
 */
#ifndef EMFIELD_H
#define EMFIELD_H

#ifdef __cplusplus
extern "C" {
#endif

/* Capacities. */
enum {
    EMFIELD_MAX_SEGMENTS = 30,
    EMFIELD_MAX_VERTICES = 31,
    EMFIELD_MAX_LAYERS = 7,
    EMFIELD_MAX_RECEIVERS = 75,
    EMFIELD_PATH_CHARS = 512,
    EMFIELD_BLOCK_WORDS = 1182
};

/* Word indices of the fixed part of the block. */
enum {
    EMFIELD_WORD_NS = 0,
    EMFIELD_WORD_NL = 1,
    EMFIELD_WORD_NR = 2,
    EMFIELD_WORD_F = 3,
    EMFIELD_WORD_I = 4,
    EMFIELD_WORD_DBG = 5,
    EMFIELD_WORD_LAYERS = 6,
    EMFIELD_WORD_STATUS = 0,
    EMFIELD_WORD_RESULTS = 1
};

/* First word of the vertices and of the receivers, and of the results of receiver k. */
#define EMFIELD_VERTEX_WORD(nl) (EMFIELD_WORD_LAYERS + 2 * (nl))
#define EMFIELD_RECEIVER_WORD(nl, ns) (6 + 2 * (nl) + 3 * ((ns) + 1))
#define EMFIELD_RESULT_WORD(k) (EMFIELD_WORD_RESULTS + 6 * (k))
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
static inline int emfield_vertex_word(int nl) { return EMFIELD_VERTEX_WORD(nl); }
static inline int emfield_receiver_word(int nl, int ns) { return EMFIELD_RECEIVER_WORD(nl, ns); }
static inline int emfield_result_word(int k) { return EMFIELD_RESULT_WORD(k); }
#endif

/* Refusals: the status word receives one of these and no result word is written. */
enum {
    EMFIELD_ERR_SEGMENTS = -101,       /* NS < 1 or NS > 30 */
    EMFIELD_ERR_LAYERS = -102,         /* NL < 1 or NL > 7 */
    EMFIELD_ERR_RECEIVERS = -103,      /* NR < 0 or NR > 75 */
    EMFIELD_ERR_DEPTHS = -104,         /* bottom depths not increasing downward */
    EMFIELD_ERR_OPEN_PATH = -105,      /* last vertex differs from the first */
    EMFIELD_ERR_LOOP_POSITION = -106,  /* z0 < 0, or z0 >= bottom of layer 1 when NL > 1 */
    EMFIELD_ERR_RECEIVER_DEPTH = -107, /* a receiver at z <= 0 */
    EMFIELD_ERR_DISTANCE = -108,       /* receiver-to-wire distance beyond the wavenumber
                                          and radial grids (about 2.4E6 m), or not finite */
    EMFIELD_ERR_SWITCH = -109          /* a count or DBG that is not a finite number */
};

void EMFIELD(float* block, char* path, int len);

#ifdef __cplusplus
}
#endif

#endif /* EMFIELD_H */
