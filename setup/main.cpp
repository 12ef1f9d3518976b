// setup: installs the suite from the directory it is started from.
#include "setup/backgroundwindow.h"
#include "setup/destinationcheck.h"
#include "setup/setuprunner.h"
#include "setup/setuptexts.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    setup::BackgroundWindow background;
    // A failure to show the background is reported, but setup goes on without it.
    background.showFullScreen();
    if (!background.isVisible())
        QMessageBox::critical(nullptr, QString::fromUtf8(setup::text::kBackgroundFailedTitle),
                              QString::fromUtf8(setup::text::kBackgroundFailed));
    // The setup files are looked for next to the executable.
    setup::SetupRunner runner(QCoreApplication::applicationDirPath().toStdString(),
                              setup::defaultDestination(), &background);
    runner.run();
    // The exit status is 0 whatever the wizard ended in.
    return 0;
}
