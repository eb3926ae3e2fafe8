#include "mrs/results_writer.h"

#include <gtest/gtest.h>

namespace mrs {
namespace {

ResultsFile smallResults() {
    ResultsFile r;
    r.header = {100, 224, 20, 16, 300, 32, 20, 16, 300, 0, 0};
    r.inclinationDeg = -60;
    r.f0Hz = 2083.4;
    r.loopType = 12;
    r.loopSizeM = 75.0;
    r.layers.push_back({0.0, 1.0, 0.5, 12.3456, 187.25, 13.5, 402.7, 1.25e-4, 1.25e-4});
    r.layers.push_back({1.0, 2.158, 1.579, 0, 0, 0, 0, 0, 0});  // no water
    ResultsRecord rec;
    for (int k = 0; k < 19; ++k) rec.values[static_cast<std::size_t>(k)] = 10.0 * k + 0.123456;
    r.records.push_back(rec);
    return r;
}

TEST(ResultsWriter, ResultsFileLayout) {
    const std::string text = formatResultsFile(smallResults());
    EXPECT_EQ(text,
              "  100  224   20   16  300   32   20   16  300    0    0\n"
              "   2    1 -60 2083.4  12  75.0 \n"
              "0.0 1.0 0.5 12.3456  187.2 13.5000   402.7 1.250000e-04 1.250000e-04\n"
              "1.0 2.2 1.6 0.0000    0.0 0.0000     0.0 0.000000e+00 0.000000e+00\n"
              " 0.123 10.123 20.123 30.123   40.1 50.123   60.1  70.12  80.12   90.1"
              "  100.1 110.123 120.12 130.123 140.123  150.1 160.123 170.123 180.123\n");
    // What the writer gives, the reader takes back.
    std::string error;
    const auto back = readResultsFile(text, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->layerCount, 2);
    EXPECT_EQ(back->recordCount, 1);
    EXPECT_EQ(back->header[8], 300);
    EXPECT_EQ(back->loopType, 12);
    EXPECT_DOUBLE_EQ(back->layers[0].permeability, 1.25e-4);
    EXPECT_DOUBLE_EQ(back->records[0].column(19), 180.123);
}

TEST(ResultsWriter, ReportLines) {
    InversionReport r;
    r.soundingLine1 = "Model: two layers";
    r.loopSizeLine = "Loop:  1 - 100.0 x N  Date: 01.02.2003;    Time: 10:20";
    r.basePath = "/x/site";
    r.matrixPath = "/x/m100.mrm";
    r.dataLoopType = 12;
    r.matrixLoopSizeM = 100.0;
    r.inclinationDeg = -60;
    r.f0Hz = 2000.0;
    r.filteringWindowMs = 200.0;
    r.bandPass = true;
    r.bandHz = 10.0;
    r.cp = 7e-9;
    r.averageSnr = 12.345;
    r.enIn = 2.0;
    r.meanNoiseNv = 5.1;
    r.rmseFid1Nv = 3.25;
    r.rmseFid2Nv = 4.5;
    r.rmseT1Ms = 12.0;
    r.parameterW = 72.96;
    r.parameterT1 = 10.0;
    r.layers = 5;
    r.pulseMoments = 12;
    EXPECT_EQ(formatReport(r),
              "Model: two layers\n"
              "Loop:  1 - 100.0 x N  Date: 01.02.2003;    Time: 10:20\n"
              "\n"
              "QUARN data set: /x/site.inp\n"
              "matrix: /x/m100.mrm\n"
              "loop: non-standard, size = 100.0 m\n"
              "geomagnetic field: \n"
              "inclination=-60 degr, magnitude= 46948.36 nT\n"
              "\n"
              "filtering window =  200.0 ms\n"
              "bandpass = 10.00 Hz \n"
              "permeability constant  Cp = 7.00e-09 \n"
              "\n"
              "average S/N =  12.35;  EN/IN =   2.00 \n"
              "mean_noise =   5.10 nV \n"
              "fitting error \n"
              "   RMSE FID1 =   3.25 nV \n"
              "   RMSE FID2 =   4.50 nV\n"
              "   RMSE T1 =  12.00 ms\n"
              "param. of regular. (PR) \n"
              "   PR w =   73.0\n"
              "   PR T1 = 10.000\n"
              "number of layers =   5 \n"
              "number of pulse moments =  12 \n");

    r.bandPass = false;
    r.timeConstantMs = 15.0;
    r.parameterW = r.parameterT1 = -1;
    const std::string rc = formatReport(r);
    EXPECT_NE(rc.find("\ntime constant = 15.00 ms \n"), std::string::npos);
    EXPECT_EQ(rc.find("bandpass"), std::string::npos);
    EXPECT_NE(rc.find("\nparam. of regular.: modeling\nnumber of layers"), std::string::npos);
    r.parameterT1 = 0.0;  // one parameter given is enough for the two lines
    EXPECT_NE(formatReport(r).find("   PR w =   -1.0\n   PR T1 =  0.000\n"), std::string::npos);
}

TEST(ResultsWriter, TradeOffTableWritesTheRootOfTfOver101) {
    const std::vector<TradeOffLine> rows = {{0.0, 101.0, 12.5, 0.25, 0.5},
                                            {2.0, 4.04, 13.0, 0.125, 0.375}};
    EXPECT_EQ(formatTradeOffTable(2.0, 130.177, rows),
              " Water content regularization \n"
              " Optimal solution for Par.Regul.=    2.000\n"
              " Par.Regul. for T1 =  130.177\n"
              " N   Par.Regul.    TF           RMSE(nV)  dw/dz norm L2  w norm L2\n"
              "   0      0.000    1.000000     12.500      0.250000       0.500000\n"
              "   1      2.000    0.200000     13.000      0.125000       0.375000\n");
}

}  // namespace
}  // namespace mrs
