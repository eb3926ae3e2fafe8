// The converter's configuration file "Brv_HYD_conv.cnf" in the start folder: the last paths
// used, the options of the main window and the 3-D editor, and the window positions.
#pragma once

#include <array>
#include <string>

namespace mrs::hyd {

// In the start folder (start folder + "/" + this name).
inline constexpr const char* kConverterSettingsName = "Brv_HYD_conv.cnf";

struct ConverterSettings {
    std::string hydrusPath = "c:";       // last HYDRUS load (the Obs_Node.out path)
    std::string fitPath = "c:";          // last Fit.in of "HYD->HYD"
    std::string resultsIndexPath = "c:"; // last index file loaded (results)
    std::string exportIndexPath = "c:";  // last index file written ("HYD->Brv")
    std::string matrixPath = "c:";       // last kernel matrix
    // The line end of each of the five path lines as read ("\r\n" in a file written on
    // Windows), written back unchanged.
    std::array<std::string, 5> pathLineEnds{"\n", "\n", "\n", "\n", "\n"};

    bool fromModel = false;      // "Brv" checked in "HYD->HYD" (else "HYD")
    double modelVersion = 6.6;   // 6.6 or 12.0; 12 or more selects "Brevant 12.x"
    bool cascade = true;         // "Cascade" (else "Side by  side")
    bool editor3d = false;       // "3-D editor"
    int view3d = 0;              // 0 HYDRUS, 1 Brevant, 2 difference
    double ztopM = 0;
    double zbotM = 0;
    double timeStep3d = 0;

    // For the Brevant, HYDRUS and difference views in turn: minimum and maximum time,
    // depth and water content.
    std::array<double, 18> editorRanges{};
    // 0 for automatic positions (else 1); top and left of the 3-D editor; top, left, height
    // and width of the Brevant, HYDRUS and difference views.
    std::array<int, 15> positions{};

    bool version12() const { return modelVersion >= 12; }
    bool positionAuto() const { return positions[0] == 0; }
    // All positions 0: the automatic layout is rebuilt (and written) at start.
    bool positionsUnset() const;
};

// The file's text as written.
std::string formatConverterSettings(const ConverterSettings& settings);
// Parses the text of a configuration file; missing values keep their defaults.
ConverterSettings parseConverterSettings(const std::string& text);

// Reads the configuration from path. When the file is missing the defaults are written to it
// at once; *existed (when given) tells which case it was.
ConverterSettings loadConverterSettings(const std::string& path, bool* existed = nullptr);
bool saveConverterSettings(const std::string& path, const ConverterSettings& settings,
                           std::string* error = nullptr);

}  // namespace mrs::hyd
