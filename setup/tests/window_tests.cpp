/*
 * Tests the installer's graphics and its dialog flow on screen: the background image and progress
 * bar are checked pixel by pixel, the background window for covering the screen, and SetupRunner
 * is driven through whole installations. Dialog widgets are found by their "id<N>" object names.
 * runWizard hooks the runner's onDialogShown to count each dialog by name and answer it, while
 * MessageBoxReader closes message boxes on a timer from inside their event loops. Screenshots are
 * saved only when KORVA_SCREENSHOT_DIR is set.
 */
#include "setup/backgroundimage.h"
#include "setup/backgroundwindow.h"
#include "setup/progressbarpainter.h"
#include "setup/setuprunner.h"
#include "setup/wizarddialogs.h"
#include "distributionfixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

namespace setup {
namespace {

namespace fs = std::filesystem;

void screenshot(const QImage& image, const QString& name) {
    QString dir = qEnvironmentVariable("KORVA_SCREENSHOT_DIR");
    // Without KORVA_SCREENSHOT_DIR nothing is written, so the tests run the same with or without
    // screenshots.
    if (!dir.isEmpty())
        image.save(dir + "/setup-" + name + ".png");
}

void screenshot(QWidget& widget, const QString& name) {
    screenshot(widget.grab().toImage(), name);
}

QString labelText(QDialog& dialog, int id) {
    // findChild searches all descendants; a missing label gives an empty string, so a text check
    // fails instead of crashing.
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("id%1").arg(id));
    return label ? label->text() : QString();
}

// The screen as the user sees it: the background window with `dialog` on top where it is placed.
QImage screenWith(QWidget& background, QWidget& dialog) {
    QImage screen = background.grab().toImage();
    QPainter painter(&screen);
    // Both geometries are in screen coordinates, so their difference is the dialog's offset inside
    // the background's image.
    painter.drawImage(dialog.geometry().topLeft() - background.geometry().topLeft(),
                      dialog.grab().toImage());
    return screen;
}

void click(QDialog& dialog, int id) {
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("id%1").arg(id));
    // ASSERT in a void helper only returns from click; the test goes on and reports the failure.
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

TEST(BackgroundImage, GradientWithTheTwoMaskedPicturesAndTheOpaqueThird) {
    const QSize size(1024, 768);
    // The image is 1024 by 768 with blue 255 - row * 255 / 768 by integer division: row 400 gives
    // 255 - 132 = 123, row 767 gives 1.
    QImage image = backgroundImage(size);
    screenshot(image, "background");
    // Rows away from the pictures: blue fading to black.
    for (int row : {0, 100, 400, 767})
        EXPECT_EQ(image.pixel(750, row), qRgb(0, 0, 255 - row * 255 / 768)) << row;
    QImage first = crossSectionPicture(), second = titlePicture(), third = makerPicture();
    // The first picture's blue corner shows the gradient; its inside is drawn.
    QPoint firstAt((768 - first.height()) / 3, 768 - first.height());
    // firstAt is the first picture's top-left corner, a third of the way along the spare width and
    // against the bottom edge; that corner pixel shows the gradient of its row, so it is masked
    // out.
    EXPECT_EQ(image.pixel(firstAt), qRgb(0, 0, 255 - firstAt.y() * 255 / 768));
    QPoint inside = firstAt + QPoint(first.width() / 2, first.height() / 2);
    // Its centre pixel must equal the picture's own, so the inside is drawn.
    EXPECT_EQ(image.pixel(inside), first.pixel(first.width() / 2, first.height() / 2));
    QPoint secondAt((1024 - second.width()) / 2, 10);
    // The second sits centred across the width, 10 px from the top; its corner shows the row-10
    // gradient, 255 - 3 = 252.
    EXPECT_EQ(image.pixel(secondAt), qRgb(0, 0, 255 - 10 * 255 / 768));
    // The third is opaque, blue or not, in the bottom-right corner.
    EXPECT_EQ(image.pixel(1023, 767), third.pixel(third.width() - 1, third.height() - 1));
    // Both opposite corners of the third match its own pixels, which places it flush in the
    // bottom-right corner.
    EXPECT_EQ(image.pixel(1024 - third.width(), 768 - third.height()), third.pixel(0, 0));
}

TEST(ProgressBar, GreenDonePartGreyRestInsideTheFrame) {
    QImage image(202, 22, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // One of four done: the bar leaves a one-pixel frame, so the 200 px inside run from x 1 to
        // 200 and 25 % of them, x 1 to 50, are green.
        paintProgressBar(painter, image.rect(), 1, 4);
    }
    screenshot(image, "progressbar");
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)); // the frame is left alone
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(50, 20), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(51, 1), qRgb(192, 192, 192));
    EXPECT_EQ(image.pixel(200, 20), qRgb(192, 192, 192));
    // x 201 is the right frame column, left white like x 0.
    EXPECT_EQ(image.pixel(201, 1), qRgb(255, 255, 255));
    // The text sits in the middle, in the grey part at 25 %.
    bool textDrawn = false;
    // Any pixel darker than grey 100 in the band around the centre (101, 11) counts as drawn text.
    for (int x = 80; x < 122; ++x)
        for (int y = 4; y < 18; ++y)
            textDrawn |= qGray(image.pixel(x, y)) < 100;
    EXPECT_TRUE(textDrawn);
}

using Message = std::pair<std::string, std::string>;

// Reads, photographs and closes with OK every message box the installer shows while it lives, as
// the user would.
class MessageBoxReader {
public:
    explicit MessageBoxReader(QString prefix) : prefix_(std::move(prefix)) {
        // A 10 ms poll only fires while an event loop runs, which a message box's own modal loop
        // provides.
        QObject::connect(&timer_, &QTimer::timeout, [this] { read(); });
        timer_.start(10);
    }
    std::vector<Message> messages;

private:
    void read() {
        // Only a QMessageBox that is the active modal widget is read; other dialogs are left to
        // runWizard's answer.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        messages.emplace_back(box->text().toStdString(), box->windowTitle().toStdString());
        // Screenshots are numbered from 1 because the message is stored first.
        screenshot(*box, prefix_ + "message" + QString::number(messages.size()));
        // Clicking OK closes the box and ends its modal loop, letting the installer continue.
        box->button(QMessageBox::Ok)->click();
    }
    QString prefix_;
    QTimer timer_;
};

// Runs the installer, photographing each dialog as "<prefix><name><n>" (n counting the times it
// was shown) and handing it to `answer`.
std::map<QString, int> runWizard(SetupRunner& runner, const QString& prefix,
                                 const std::function<void(QDialog&, const QString&, int)>& answer) {
    std::map<QString, int> shown;
    runner.onDialogShown = [&](QDialog& dialog) {
        // mid(2) drops the first two characters of the object name; what remains, such as Welcome
        // or Copy, is the name the answers compare.
        QString name = dialog.objectName().mid(2);
        // The post-increment hands answer the count before this showing, so the first showing is
        // 0.
        int seen = shown[name]++;
        screenshot(dialog, prefix + name + QString::number(seen));
        answer(dialog, name, seen);
    };
    // run returns when the installer has ended, after which shown holds every dialog's count.
    runner.run();
    return shown;
}

// XDG_DATA_HOME for the lifetime of the object, where the installer writes its menu entries.
class DataHome {
public:
    explicit DataHome(const fs::path& path) {
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            saved_ = old;
        // setenv copies the value, so path need not outlive the object.
        setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~DataHome() { saved_ ? setenv("XDG_DATA_HOME", saved_->c_str(), 1) : unsetenv("XDG_DATA_HOME"); }

private:
    std::optional<std::string> saved_;
};

// Welcome, an existing destination accepted, the copy left to run; then the end dialog.
void answerUpToCopy(QDialog& dialog, const QString& name, const std::string& destination) {
    // Any other dialog, Copy among them, is left untouched so the copy runs to its end.
    if (name == "Welcome" || name == "Confirmation") {
        click(dialog, kIdAccept);
    } else if (name == "Destination") {
        dialog.findChild<QLineEdit*>("id1000")->setText(QString::fromStdString(destination));
        click(dialog, kIdAccept);
    }
}

TEST(BackgroundWindow, CoversTheScreenWithTheDialogsCentredOnIt) {
    BackgroundWindow background;
    background.showFullScreen();
    ASSERT_TRUE(background.isVisible());
    // Full screen must match the screen's geometry exactly.
    EXPECT_EQ(background.geometry(), background.screen()->geometry());
    screenshot(background, "screen-window");
    QImage image = background.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0).blue(), 255);
    // Top-left is full blue and the bottom-left corner nearly black, the gradient of the
    // background.
    EXPECT_LT(image.pixelColor(0, image.height() - 1).blue(), 8);

    MessageDialog welcome({"Welcome in Tavion Setup program."}, "Setup", "Abort", &background);
    // singleShot(0) fires only once exec has started its event loop, so the checks see the dialog
    // shown and placed; accept then ends exec.
    QTimer::singleShot(0, &welcome, [&] {
        screenshot(screenWith(background, welcome), "screen-with-dialog");
        EXPECT_TRUE(background.geometry().contains(welcome.geometry()));
        QPoint offset = welcome.geometry().center() - background.geometry().center();
        // Centred means the centres lie within a twentieth of the screen width, counted as a
        // Manhattan distance.
        EXPECT_LE(offset.manhattanLength(), background.width() / 20);
        welcome.accept();
    });
    welcome.exec();
}

// One installation driven through every dialog: a refused relative and empty destination, the
// confirmation of an existing directory corrected to a missing one, Abort during the third file
// and Resume, then Complete.
TEST(SetupRunner, InstallsThroughEveryDialog) {
    Distribution dist;
    korva::test::TempDir home{"korva-home"};
    DataHome dataHome(home / "data");
    // A long name, so that the dialogs that show it have to make room.
    std::string target = (dist.destination / "Korva suite of the radiology department").string();

    // The second argument is the destination offered first, as the first Destination dialog
    // checks.
    SetupRunner runner(dist.setupDir.path().string(), "/somewhere/Tavion");
    MessageBoxReader boxes("");
    // The destinations are used in order: a relative path and an empty one, each refused by a
    // message box, then the existing directory that is corrected, then the missing target.
    std::vector<std::string> destinations = {"tavion", "", dist.destination.path().string(),
                                             target};
    std::size_t nextDestination = 0;
    bool abortedOnce = false;
    auto shown = runWizard(runner, "", [&](QDialog& dialog, const QString& name, int seen) {
        if (name == "Welcome") {
            EXPECT_EQ(labelText(dialog, kIdText), "Welcome in Tavion Setup program.");
            // Cancel on the first Welcome opens AbortConfirmation; accepting that comes back to
            // Welcome, which the second time goes on.
            click(dialog, seen == 0 ? kIdCancel : kIdAccept);
        } else if (name == "AbortConfirmation") {
            EXPECT_EQ(labelText(dialog, kIdText), "Are you sure that you want to abort setup ?");
            // Accepting here resumes the step that was left, as the second Welcome and the second
            // Copy showing prove.
            click(dialog, kIdAccept);
        } else if (name == "Destination") {
            auto* edit = dialog.findChild<QLineEdit*>("id1000");
            ASSERT_NE(edit, nullptr);
            if (seen == 0)
                EXPECT_EQ(edit->text(), "/somewhere/Tavion");
            edit->setText(QString::fromStdString(destinations.at(nextDestination++)));
            click(dialog, kIdAccept);
        } else if (name == "Confirmation") {
            if (seen == 0) {
                EXPECT_EQ(labelText(dialog, kIdText), "You asked for setup in");
                EXPECT_EQ(labelText(dialog, kIdTextAfter), "Do you agree ?");
                click(dialog, kIdCancel);
            } else {
                EXPECT_EQ(labelText(dialog, kIdText), "Directory");
                EXPECT_EQ(labelText(dialog, kIdDirectory), QString::fromStdString(target));
                EXPECT_EQ(labelText(dialog, kIdTextAfter), "doest not exist. Create it ?");
                click(dialog, kIdAccept);
            }
        } else if (name == "Copy") {
            // The timer is a child of the dialog, so it dies with it; interval 0 polls on every
            // pass of the dialog's event loop until the From label shows the third file's source.
            auto* poll = new QTimer(&dialog);
            QObject::connect(poll, &QTimer::timeout, &dialog, [&, poll] {
                // abortedOnce keeps the second Copy dialog from being aborted again, so it runs on
                // to Complete.
                if (!abortedOnce && labelText(dialog, kIdFrom).endsWith("libmorvel32.s_")) {
                    abortedOnce = true;
                    screenshot(dialog, "Copy-third-file");
                    click(dialog, kIdCancel);
                    poll->stop();
                }
            });
            poll->start(0);
        } else {
            EXPECT_EQ(name, "Complete");
            EXPECT_EQ(labelText(dialog, kIdText), "Tavion installation is complete");
            click(dialog, kIdAccept);
        }
    });

    EXPECT_TRUE(abortedOnce);
    // Copy is shown twice, once aborted and once after resuming; AbortConfirmation twice, for the
    // Welcome cancel and the copy abort.
    EXPECT_EQ(shown["Copy"], 2);
    EXPECT_EQ(shown["AbortConfirmation"], 2);
    EXPECT_EQ(shown["Complete"], 1);
    // Only the two refused destinations raise message boxes; the confirmation and create steps
    // show none.
    EXPECT_EQ(boxes.messages,
              (std::vector<Message>{
                  {"An absolute path is requred !\n(Drive has to be specified)", "Setup Error"},
                  {"You have to specify a destination directory !", "Setup Error"}}));
    for (std::size_t i = 0; i < kDistributionFiles.size(); ++i) {
        std::ifstream in(fs::path(target) / std::string(kDistributionFiles[i].installedName),
                         std::ios::binary);
        std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Every installed file must equal its distribution content byte for byte.
        EXPECT_TRUE(content == dist.contents[i]) << i;
    }
    // The four menu entries land in the Korva group under the temporary XDG_DATA_HOME.
    EXPECT_EQ(std::distance(fs::directory_iterator(home / "data" / "applications" / "Korva"), {}),
              4);
}

// A copy that fails ends in Error, shortcuts that fail in Failure; both say the installation is
// not complete after the message of what went wrong.
TEST(SetupRunner, CopyErrorAndShortcutFailureEndInTheirStates) {
    struct Case {
        const char* state;
        bool sourceMissing;
        bool menuFolderIsAFile;
        std::vector<Message> messages;
    };
    // Error: the third file's source is removed, and %1 stands for its path, filled in below.
    // Failure: XDG_DATA_HOME is a regular file, so the menu folder cannot be made and a second
    // message follows.
    const Case cases[] = {
        {"Error", true, false, {{"%1\nCan't open file for reading", "Setup Error"}}},
        {"Failure", false, true,
         {{"Sorry, cannot create registry group...", "Setup Error"},
          {"Error in Tavion Setup !...", "Setup Error"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Distribution dist;
        korva::test::TempDir home{"korva-home"};
        korva::test::writeFile(home / "file", "not a directory");
        // The regular file is written in both cases but only serves as XDG_DATA_HOME for Failure.
        DataHome dataHome(c.menuFolderIsAFile ? home / "file" : home / "data");
        fs::path missing = dist.setupDir / sourceName(kDistributionFiles[2].installedName);
        if (c.sourceMissing)
            fs::remove(missing);

        BackgroundWindow background;
        background.showFullScreen();
        // Here the runner gets the background window as parent, so the end dialog can be
        // photographed on top of it.
        SetupRunner runner(dist.setupDir.path().string(), "/somewhere/Tavion", &background);
        // The lower-cased state prefixes the screenshots so the two cases don't overwrite each
        // other's files.
        QString prefix = QString(c.state).toLower() + "-";
        MessageBoxReader boxes(prefix);
        std::string destination = dist.destination.path().string();
        auto shown = runWizard(runner, prefix, [&](QDialog& dialog, const QString& name, int) {
            answerUpToCopy(dialog, name, destination);
            if (name == c.state) {
                screenshot(screenWith(background, dialog), "screen-" + name);
                EXPECT_EQ(labelText(dialog, kIdText), "Tavion Installation is not complete");
                // The second text line is read by the id after kIdText, the way MessageDialog
                // numbers its labels.
                EXPECT_EQ(labelText(dialog, kIdText + 1), "Correct indicated error and try again");
                auto* bye = dialog.findChild<QPushButton*>(QStringLiteral("id%1").arg(kIdAccept));
                ASSERT_NE(bye, nullptr);
                EXPECT_EQ(bye->text(), "Bye");
                // The end dialog offers only Bye: no cancel button exists.
                EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("id%1").arg(kIdCancel)),
                          nullptr);
                click(dialog, kIdAccept);
            }
        });
        EXPECT_EQ(shown[c.state], 1);
        EXPECT_EQ(shown["Complete"], 0);
        std::vector<Message> expected = c.messages;
        for (auto& [text, title] : expected)
            if (auto at = text.find("%1"); at != std::string::npos)
                text.replace(at, 2, missing.string());
        EXPECT_EQ(boxes.messages, expected);
        // Bye leaves the wizard in Ended whichever way the installation failed.
        EXPECT_EQ(runner.wizard().state(), WizardState::Ended);
    }
}

} // namespace
} // namespace setup
