// Nimbre32: the store provider, as a tray program or, with --headless, a plain service.
#include "headlessoptions.h"
#include "headlessprovider.h"
#include "trayprovider.h"

#include <QApplication>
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
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform, ...) out of the command line by now.
    QStringList remaining = QApplication::arguments();
    remaining.removeFirst();
    std::vector<std::string> trayArgs;
    for (const QString& arg : remaining)
        trayArgs.push_back(arg.toStdString());
    return nimbre::runTrayProvider(trayArgs);
}
