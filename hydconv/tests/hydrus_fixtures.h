// Small HYDRUS files written by the tests, in the layout HYDRUS-1D prints them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mrs/file_io.h"
#include "mrs/testing/scratch.h"
#include "mrs/text_format.h"

namespace mrs::hyd::testing {

inline std::string fixture(const std::string& name) {
    return std::string(MRS_TEST_DATA_DIR) + "/" + name;
}

// A fresh folder of this test process and test (see mrs/testing/scratch.h).
inline std::string scratchFolder(const std::string& name) { return mrs::testing::scratchFolder(name); }

inline std::string selectorText(const std::vector<double>& thr = {0.05}) {
    std::string s = "*** BLOCK A: BASIC INFORMATION ****\r\nLUnit  TUnit\r\ncm\r\nhours\r\n"
                    "NMat    NLay  CosAlpha\r\n";
    s += formatC("  %d       1       1\r\n", static_cast<int>(thr.size()));
    s += "   thr     ths    Alfa      n         Ks       l\r\n";
    for (double t : thr) s += formatC("  %g  0.41 0.019 1.31 6.24 0.5\r\n", t);
    s += "*** BLOCK C: TIME INFORMATION ****\r\n";
    return s;
}

// Nod_Inf.out with the given print times; node j (0-based) at depth -j * stepFileUnits and
// water content theta(j, t).
inline std::string nodInfText(const std::string& lengthUnit, const std::vector<double>& times,
                              int nodes, double stepFileUnits,
                              const std::function<double(int, int)>& theta) {
    std::string s = " ******* Program HYDRUS\n ******* test profile\n  \n"
                    " Date:   1.10.    Time:  14: 2: 0\n";
    s += " Units: L = " + lengthUnit + "   , T = days , M = mmol \n";
    for (std::size_t t = 0; t < times.size(); ++t) {
        s += formatC("\n\n Time:   %f\n\n", times[t]);
        s += " Node    Depth      Head Moisture       K          C         Flux        Sink"
             "         Kappa   v/KsTop   Temp\n";
        s += "         [L]       [L]     [-]        [L/T]      [1/L]      [L/T]        [1/T]"
             "         [-]      [-]      [C]\n\n";
        for (int j = 0; j < nodes; ++j) {
            s += formatC("%4d %8.2f %10.2f %6.4f  .250E+02 .000E+00 -.184E+04 .000E+00  -1  "
                         "-73.474  .00\n",
                         j + 1, -j * stepFileUnits, -100.0, theta(j, static_cast<int>(t)));
        }
        s += "end\n";
    }
    return s;
}

// Obs_Node.out for the given node numbers; water content theta(k, m) at time times[m].
inline std::string obsNodeText(const std::vector<int>& nodes, const std::vector<double>& times,
                               const std::function<double(int, int)>& theta) {
    std::string s = " ******* Program HYDRUS\n ******* test\n  \n Date:   1.10.\n"
                    " Units: L = cm   , T = days , M = mmol \n\n\n\n";
    s += "        ";
    for (int n : nodes) s += formatC("                     Node(%3d)", n);
    s += "\n\n       time";
    for (std::size_t k = 0; k < nodes.size(); ++k) s += "         h        theta    Temp";
    s += "\n";
    for (std::size_t m = 0; m < times.size(); ++m) {
        s += formatC("  %12.3f", times[m]);
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            s += formatC("  %10.3f %7.4f  %7.3f", -50.0,
                         theta(static_cast<int>(k), static_cast<int>(m)), 20.0);
        }
        s += "\n";
    }
    s += "end\n";
    return s;
}

inline void writeProject(const std::string& folder, const std::string& selector,
                         const std::string& nodInf, const std::string& obsNode) {
    ASSERT_TRUE(writeFileAtomic(folder + "/SELECTOR.IN", selector));
    ASSERT_TRUE(writeFileAtomic(folder + "/Nod_Inf.out", nodInf));
    ASSERT_TRUE(writeFileAtomic(folder + "/Obs_Node.out", obsNode));
}

}  // namespace mrs::hyd::testing
