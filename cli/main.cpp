#include <iostream>

#include "commands.h"
#include "mrs/locale_guard.h"

int main(int argc, char** argv) {
    mrs::useCNumericLocale();
    mrs::cli::Args args(argv + 1, argv + argc);
    return mrs::cli::runTool(args, std::cout, std::cerr);
}
