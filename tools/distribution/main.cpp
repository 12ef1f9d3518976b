// korva-distribution <program directory> <output directory> [setup program]
#include "tools/distribution/distributionbuilder.h"

#include <iostream>

int main(int argc, char** argv) {
    // Two paths and an optional setup program are accepted; any other count prints the usage and
    // exits with 2, apart from 1 for a failed build.
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: korva-distribution <program directory> <output directory> "
                     "[setup program]\n";
        return 2;
    }
    std::string errors;
    bool built = distribution::buildDistribution(argv[1], argv[2], argc == 4 ? argv[3] : "", errors);
    // Only failures add to errors, so this prints nothing after a successful build.
    std::cerr << errors;
    return built ? 0 : 1;
}
