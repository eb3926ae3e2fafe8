#include "mrs/results_writer.h"

#include <cmath>

#include "mrs/kernel_matrix.h"
#include "mrs/text_format.h"

namespace mrs {
namespace {

int asInt(long v) { return static_cast<int>(v); }

}  // namespace

std::string formatResultsFile(const ResultsFile& r) {
    std::string out;
    out.reserve(200 + 100 * r.layers.size() + 160 * r.records.size());
    for (long h : r.header) appendC(out, " %4i", asInt(h));
    out += "\n";
    appendC(out, "%4i %4i %3i %5.1f %3i %5.1f \n", static_cast<int>(r.layers.size()),
            static_cast<int>(r.records.size()), asInt(r.inclinationDeg), r.f0Hz,
            asInt(r.loopType), r.loopSizeM);
    for (const ResultsLayer& l : r.layers) {
        appendC(out, "%3.1f %3.1f %3.1f %3.4f %6.1f %3.4f  %6.1f %e %e\n", l.topM, l.bottomM,
                l.middleM, l.waterPercent, l.t2StarMs, l.waterCorrectedPercent, l.t1Ms,
                l.permeability, l.transmissivity);
    }
    for (const ResultsRecord& rec : r.records) {
        const auto& v = rec.values;
        appendC(out, "%6.3f %6.3f %6.3f %6.3f %6.1f %6.3f %6.1f %6.2f %6.2f %6.1f", v[0], v[1],
                v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
        appendC(out, " %6.1f %6.3f %6.2f %6.3f %6.3f %6.1f %6.3f %6.3f %6.3f\n", v[10], v[11],
                v[12], v[13], v[14], v[15], v[16], v[17], v[18]);
    }
    return out;
}

std::string formatReport(const InversionReport& r) {
    std::string out;
    out += r.soundingLine1 + "\n";
    out += r.loopSizeLine + "\n";
    out += "\n";
    appendC(out, "QUARN data set: %s.inp\n", r.basePath.c_str());
    appendC(out, "matrix: %s\n", r.matrixPath.c_str());
    appendC(out, "loop: %s%4.1f m\n", loopText(r.dataLoopType), r.matrixLoopSizeM);
    out += "geomagnetic field: \n";
    appendC(out, "inclination=%3i degr, magnitude= %6.2f nT\n", r.inclinationDeg,
            kNanoteslaPerHz * r.f0Hz);
    out += "\n";
    appendC(out, "filtering window = %6.1f ms\n", r.filteringWindowMs);
    if (r.bandPass) {
        appendC(out, "bandpass = %4.2f Hz \n", r.bandHz);
    } else {
        appendC(out, "time constant = %4.2f ms \n", r.timeConstantMs);
    }
    appendC(out, "permeability constant  Cp = %2.2e \n", r.cp);
    out += "\n";
    appendC(out, "average S/N = %6.2f;  EN/IN = %6.2f \n", r.averageSnr, r.enIn);
    appendC(out, "mean_noise = %6.2f nV \n", r.meanNoiseNv);
    out += "fitting error \n";
    appendC(out, "   RMSE FID1 = %6.2f nV \n", r.rmseFid1Nv);
    appendC(out, "   RMSE FID2 = %6.2f nV\n", r.rmseFid2Nv);
    appendC(out, "   RMSE T1 = %6.2f ms\n", r.rmseT1Ms);
    if (r.parameterW >= 0.0 || r.parameterT1 >= 0.0) {
        out += "param. of regular. (PR) \n";
        appendC(out, "   PR w = %6.1f\n", r.parameterW);
        appendC(out, "   PR T1 = %6.3f\n", r.parameterT1);
    } else {
        out += "param. of regular.: modeling\n";
    }
    appendC(out, "number of layers = %3i \n", r.layers);
    appendC(out, "number of pulse moments = %3i \n", r.pulseMoments);
    return out;
}

std::string formatTradeOffTable(double optimalParameter, double t1Parameter,
                                const std::vector<TradeOffLine>& rows) {
    std::string out = " Water content regularization \n";
    appendC(out, " Optimal solution for Par.Regul.= %8.3f\n", optimalParameter);
    appendC(out, " Par.Regul. for T1 = %8.3f\n", t1Parameter);
    out += " N   Par.Regul.    TF           RMSE(nV)  dw/dz norm L2  w norm L2\n";
    int i = 0;
    for (const TradeOffLine& row : rows) {
        appendC(out, " %3i   %8.3f    %8.6f   %8.3f      %8.6f       %8.6f\n", i++, row.parameter,
                std::sqrt(row.tf / 101.0), row.rmseNv, row.roughnessNorm, row.waterNorm);
    }
    return out;
}

}  // namespace mrs
