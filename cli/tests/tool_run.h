// Runs the mrs tool in-process for the command tests: exit code and both outputs.
#pragma once

#include <sstream>
#include <string>

#include "commands.h"

namespace mrs::cli {

struct ToolRun {
    int code;
    std::string out, err;
};

inline ToolRun runMrs(const Args& args) {
    std::ostringstream out, err;
    int code = runTool(args, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace mrs::cli
