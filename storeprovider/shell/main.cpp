// Nimbre32: the store provider, as a tray program or, with --headless, a plain service.
#include "headlessoptions.h"
#include "headlessprovider.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    nimbre::HeadlessOptions options = nimbre::parseHeadlessOptions(args);
    if (!options.error.empty()) {
        std::fprintf(stderr, "nimbre32: %s\n", options.error.c_str());
        return 2;
    }
    if (options.headless) {
        QCoreApplication app(argc, argv);
        return nimbre::runHeadlessProvider(options);
    }
    std::fprintf(stderr, "nimbre32: only --headless is available in this build\n");
    return 2;
}
