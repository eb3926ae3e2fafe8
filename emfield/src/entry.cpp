#include "entry.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "emfield.h"
#include "field_driver.h"
#include "text_output.h"

namespace emfield {

namespace {

// mu0 as this entry has always stored it for the flux-density table (T m / A).
constexpr float kTableMu0 = 1.2566361e-6f;
constexpr float kSmallestPart = 1e-20f;
constexpr float kLargestPart = 1e20f;

const char* const kTableHeading =
    "  X      Y      Z    Distance       Re(Bx)        Re(By)    Re(Bz)     Im(Bx)    Im(By)"
    "      Im(Bz)";

// Working data of one thread: the unpacked request, the driver's tables and the results.
// Allocated on a thread's first call and kept until the thread ends, so that calls from
// several threads never share storage and no call allocates.
struct EntryState {
    FieldRequest request;
    FieldWorkspace workspace;
    cfloat h[3][kMaxReceivers];
};

EntryState* threadState() {
    thread_local std::unique_ptr<EntryState> state;
    if (!state) state.reset(new (std::nothrow) EntryState());
    return state.get();
}

// Checks and unpacks the block; 0 or the refusal code.
int unpack(const float* block, FieldRequest& q, int& dbg) {
    const float wNs = block[EMFIELD_WORD_NS];
    const float wNl = block[EMFIELD_WORD_NL];
    const float wNr = block[EMFIELD_WORD_NR];
    const float wDbg = block[EMFIELD_WORD_DBG];
    // Counts are whole numbers in floats, truncated toward zero; the comparisons also turn
    // away NaN.
    if (!(wNs >= 1.0f && wNs < EMFIELD_MAX_SEGMENTS + 1)) return EMFIELD_ERR_SEGMENTS;
    if (!(wNl >= 1.0f && wNl < EMFIELD_MAX_LAYERS + 1)) return EMFIELD_ERR_LAYERS;
    if (!(wNr > -1.0f && wNr < EMFIELD_MAX_RECEIVERS + 1)) return EMFIELD_ERR_RECEIVERS;
    if (!(std::fabs(wDbg) < 1e9f)) return EMFIELD_ERR_SWITCH;
    const int ns = static_cast<int>(wNs);
    const int nl = static_cast<int>(wNl);
    const int nr = static_cast<int>(wNr);
    dbg = static_cast<int>(wDbg);

    q.segments = ns;
    q.freqHz = block[EMFIELD_WORD_F];
    q.currentA = std::fabs(block[EMFIELD_WORD_I]);
    q.earth.layers = nl;
    for (int j = 0; j < kMaxLayers; ++j) {
        q.earth.bottom[j] = j < nl ? block[EMFIELD_WORD_LAYERS + 2 * j] : 0.0f;
        q.earth.rho[j] = j < nl ? block[EMFIELD_WORD_LAYERS + 2 * j + 1] : 0.0f;
    }
    for (int j = 1; j < nl - 1; ++j)
        if (!(q.earth.bottom[j] > q.earth.bottom[j - 1])) return EMFIELD_ERR_DEPTHS;

    const int vw = emfield_vertex_word(nl);
    for (int a = 0; a < kMaxVertices; ++a) {
        q.vx[a] = a <= ns ? block[vw + 3 * a] : 0.0f;
        q.vy[a] = a <= ns ? block[vw + 3 * a + 1] : 0.0f;
    }
    q.z0 = block[vw + 2];
    if (!(q.vx[ns] == q.vx[0] && q.vy[ns] == q.vy[0])) return EMFIELD_ERR_OPEN_PATH;
    if (!(q.z0 >= 0.0f && std::isfinite(q.z0)) || (nl > 1 && !(q.z0 < q.earth.bottom[0])))
        return EMFIELD_ERR_LOOP_POSITION;

    const int rw = emfield_receiver_word(nl, ns);
    q.receivers = nr;
    for (int k = 0; k < kMaxReceivers; ++k) {
        q.rx[k] = k < nr ? block[rw + 3 * k] : 0.0f;
        q.ry[k] = k < nr ? block[rw + 3 * k + 1] : 0.0f;
        q.rz[k] = k < nr ? block[rw + 3 * k + 2] : 0.0f;
        if (k < nr && !(q.rz[k] > 0.0f && std::isfinite(q.rz[k])))
            return EMFIELD_ERR_RECEIVER_DEPTH;
    }
    return 0;
}

void appendIntegerField(std::string& s, int v) {
    s += ' ';
    s += std::to_string(v);
}

void appendFloatField(std::string& s, float v) {
    s += ' ';
    appendShortest(s, v);
}

// Five values to a line, each line beginning with one blank.
void appendList(std::string& s, const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (i % 5 == 0) s += ' ';
        appendScientificE(s, values[i], 13, 5);
        if (i % 5 == 4 || i == count - 1) s += '\n';
    }
}

void writeInputEcho(const FieldRequest& q) {
    std::string s;
    appendFloatField(s, q.freqHz);
    appendIntegerField(s, q.earth.layers);
    appendIntegerField(s, q.receivers);
    appendIntegerField(s, q.receivers);
    for (int i = 0; i < 4; ++i) appendIntegerField(s, 1);
    appendIntegerField(s, q.segments);
    s += "\n   0,1\n";
    if (q.earth.layers > 1) appendList(s, q.earth.bottom, q.earth.layers - 1);
    appendList(s, q.earth.rho, q.earth.layers);
    for (int k = 0; k < q.receivers; ++k) {
        appendFloatField(s, q.rx[k]);
        appendFloatField(s, q.ry[k]);
        s += '\n';
    }
    appendList(s, q.rz, q.receivers);
    appendList(s, &q.z0, 1);
    for (int a = 0; a <= q.segments; ++a) {
        appendFloatField(s, q.vx[a]);
        appendFloatField(s, q.vy[a]);
    }
    s += '\n';
    writeWholeFile(kInputEchoFile, s);  // a diagnostic that cannot be written is skipped
}

void writeFieldEcho(const FieldRequest& q, const cfloat (*h)[kMaxReceivers]) {
    std::string s;
    for (int k = 0; k < q.receivers; ++k) {
        for (int c = 0; c < 3; ++c) {
            appendScientificE(s, h[c][k].real(), 16, 7);
            appendScientificE(s, h[c][k].imag(), 16, 7);
        }
        s += '\n';
    }
    writeWholeFile(kFieldEchoFile, s);
}

float clipped(float part) {
    const float mag = std::fabs(part);
    return (mag < kSmallestPart || mag > kLargestPart) ? 0.0f : part;
}

void writeTable(const std::string& name, const FieldRequest& q, const float* results) {
    std::string s = "  ";
    s += kTableHeading;
    s += '\n';
    for (int k = 0; k < q.receivers; ++k) {
        const float x = q.rx[k], y = q.ry[k], z = q.rz[k];
        float row[10] = {x, y, z, std::sqrt(x * x + y * y)};
        for (int i = 0; i < 6; ++i) row[4 + i] = results[6 * k + i] * kTableMu0;
        for (int i = 0; i < 10; ++i) {
            if (i > 0) s += ' ';
            appendFractionE(s, row[i], 13, 6);
        }
        s += '\n';
    }
    writeWholeFile(name, s);  // a table that cannot be created is skipped
}

// The files are built as text in memory; without memory for it a file is skipped and the
// results still go back in the block.
template <class Write>
void skipWithoutMemory(Write write) {
    try {
        write();
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

std::string tableFileName(const char* path, int len) {
    if (path == nullptr) return {};
    int limit = EMFIELD_PATH_CHARS;
    if (len > 0 && len < limit) limit = len;
    int end = 0;
    while (end < limit && path[end] != '\0') ++end;
    while (end > 0 && path[end - 1] == ' ') --end;
    return std::string(path, static_cast<std::size_t>(end));
}

void runEmfield(float* block, const char* path, int len) {
    if (block == nullptr) return;
    EntryState* st = threadState();
    if (st == nullptr) {
        block[EMFIELD_WORD_STATUS] = static_cast<float>(EMFIELD_ERR_SWITCH);
        return;
    }
    FieldRequest& q = st->request;
    int dbg = 0;
    const int refusal = unpack(block, q, dbg);
    if (refusal != 0) {
        block[EMFIELD_WORD_STATUS] = static_cast<float>(refusal);
        return;
    }
    const bool tableRequested = block[EMFIELD_WORD_I] < 0.0f;
    if (dbg < 0) {  // the results are not wanted: nothing to compute
        block[EMFIELD_WORD_STATUS] = static_cast<float>(dbg);
        return;
    }
    if (dbg == 1 || dbg == 3) skipWithoutMemory([&] { writeInputEcho(q); });
    if (computeField(q, st->workspace, st->h) != FieldStatus::Ok) {
        block[EMFIELD_WORD_STATUS] = static_cast<float>(EMFIELD_ERR_DISTANCE);
        return;
    }
    if (dbg == 2 || dbg == 3) skipWithoutMemory([&] { writeFieldEcho(q, st->h); });

    block[EMFIELD_WORD_STATUS] = static_cast<float>(dbg);
    float* results = block + EMFIELD_WORD_RESULTS;
    for (int k = 0; k < q.receivers; ++k) {
        for (int c = 0; c < 3; ++c) {
            results[6 * k + c] = clipped(st->h[c][k].real());
            results[6 * k + 3 + c] = clipped(st->h[c][k].imag());
        }
    }
    if (tableRequested) {
        skipWithoutMemory([&] {
            const std::string name = tableFileName(path, len);
            if (!name.empty()) writeTable(name, q, results);
        });
    }
}

}  // namespace emfield
