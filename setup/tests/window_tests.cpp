#include "setup/backgroundimage.h"
#include "setup/progressbarpainter.h"
#include "setup/setuprunner.h"
#include "setup/wizarddialogs.h"
#include "distributionfixture.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <map>

namespace setup {
namespace {

namespace fs = std::filesystem;

void screenshot(const QImage& image, const QString& name) {
    QString dir = qEnvironmentVariable("KORVA_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(dir + "/setup-" + name + ".png");
}

void screenshot(QWidget& widget, const QString& name) {
    screenshot(widget.grab().toImage(), name);
}

QString labelText(QDialog& dialog, int id) {
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("id%1").arg(id));
    return label ? label->text() : QString();
}

void click(QDialog& dialog, int id) {
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("id%1").arg(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

TEST(BackgroundImage, GradientWithTheTwoMaskedPicturesAndTheOpaqueThird) {
    const QSize size(1024, 768);
    QImage image = backgroundImage(size);
    screenshot(image, "background");
    // Rows away from the pictures: blue fading to black.
    for (int row : {0, 100, 400, 767})
        EXPECT_EQ(image.pixel(750, row), qRgb(0, 0, 255 - row * 255 / 768)) << row;
    QImage first = crossSectionPicture(), second = titlePicture(), third = makerPicture();
    // The first picture's blue corner shows the gradient; its inside is drawn.
    QPoint firstAt((768 - first.height()) / 3, 768 - first.height());
    EXPECT_EQ(image.pixel(firstAt), qRgb(0, 0, 255 - firstAt.y() * 255 / 768));
    QPoint inside = firstAt + QPoint(first.width() / 2, first.height() / 2);
    EXPECT_EQ(image.pixel(inside), first.pixel(first.width() / 2, first.height() / 2));
    QPoint secondAt((1024 - second.width()) / 2, 10);
    EXPECT_EQ(image.pixel(secondAt), qRgb(0, 0, 255 - 10 * 255 / 768));
    // The third is opaque, blue or not, in the bottom-right corner.
    EXPECT_EQ(image.pixel(1023, 767), third.pixel(third.width() - 1, third.height() - 1));
    EXPECT_EQ(image.pixel(1024 - third.width(), 768 - third.height()), third.pixel(0, 0));
}

TEST(ProgressBar, GreenDonePartGreyRestInsideTheFrame) {
    QImage image(202, 22, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paintProgressBar(painter, image.rect(), 1, 4);
    }
    screenshot(image, "progressbar");
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)); // the frame is left alone
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(50, 20), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(51, 1), qRgb(192, 192, 192));
    EXPECT_EQ(image.pixel(200, 20), qRgb(192, 192, 192));
    EXPECT_EQ(image.pixel(201, 1), qRgb(255, 255, 255));
    // The text sits in the middle, in the grey part at 25 %.
    bool textDrawn = false;
    for (int x = 80; x < 122; ++x)
        for (int y = 4; y < 18; ++y)
            textDrawn |= qGray(image.pixel(x, y)) < 100;
    EXPECT_TRUE(textDrawn);
}

// One installation driven through every dialog: a refused relative and empty destination, the
// confirmation of an existing directory corrected to a missing one, Abort during the third file
// and Resume, then Complete.
TEST(SetupRunner, InstallsThroughEveryDialog) {
    Distribution dist;
    korva::test::TempDir home{"korva-home"};
    std::string savedData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    std::string target = (dist.destination / "new").string();

    SetupRunner runner(dist.setupDir.path().string(), "/somewhere/Tavion");
    std::vector<std::pair<std::string, std::string>> messages;
    runner.messageBox = [&](const QString& text, const QString& title) {
        messages.emplace_back(text.toStdString(), title.toStdString());
    };
    std::map<QString, int> shown;
    std::vector<std::string> destinations = {"tavion", "", dist.destination.path().string(),
                                             target};
    std::size_t nextDestination = 0;
    bool abortedOnce = false;
    runner.onDialogShown = [&](QDialog& dialog) {
        QString name = dialog.objectName();
        int seen = shown[name]++;
        screenshot(dialog, name.mid(2) + QString::number(seen));
        if (name == "idWelcome") {
            EXPECT_EQ(labelText(dialog, kIdText), "Welcome in Tavion Setup program.");
            click(dialog, seen == 0 ? kIdCancel : kIdAccept);
        } else if (name == "idAbortConfirmation") {
            EXPECT_EQ(labelText(dialog, kIdText), "Are you sure that you want to abort setup ?");
            click(dialog, kIdAccept);
        } else if (name == "idDestination") {
            auto* edit = dialog.findChild<QLineEdit*>("id1000");
            ASSERT_NE(edit, nullptr);
            if (seen == 0)
                EXPECT_EQ(edit->text(), "/somewhere/Tavion");
            edit->setText(QString::fromStdString(destinations.at(nextDestination++)));
            click(dialog, kIdAccept);
        } else if (name == "idConfirmation") {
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
        } else if (name == "idCopy") {
            auto* poll = new QTimer(&dialog);
            QObject::connect(poll, &QTimer::timeout, &dialog, [&, poll] {
                if (!abortedOnce && labelText(dialog, kIdFrom).endsWith("libmorvel32.s_")) {
                    abortedOnce = true;
                    screenshot(dialog, "Copy-third-file");
                    click(dialog, kIdCancel);
                    poll->stop();
                }
            });
            poll->start(0);
        } else {
            EXPECT_EQ(name, "idComplete");
            EXPECT_EQ(labelText(dialog, kIdText), "Tavion installation is complete");
            click(dialog, kIdAccept);
        }
    };
    runner.run();
    setenv("XDG_DATA_HOME", savedData.c_str(), 1);

    EXPECT_TRUE(abortedOnce);
    EXPECT_EQ(shown["idCopy"], 2);
    EXPECT_EQ(shown["idAbortConfirmation"], 2);
    EXPECT_EQ(shown["idComplete"], 1);
    using Message = std::pair<std::string, std::string>;
    EXPECT_EQ(messages,
              (std::vector<Message>{
                  {"An absolute path is requred !\n(Drive has to be specified)", "Setup Error"},
                  {"You have to specify a destination directory !", "Setup Error"}}));
    for (std::size_t i = 0; i < kDistributionFiles.size(); ++i) {
        std::ifstream in(fs::path(target) / std::string(kDistributionFiles[i].installedName),
                         std::ios::binary);
        std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(content == dist.contents[i]) << i;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(home / "data" / "applications" / "Korva"), {}),
              4);
}

} // namespace
} // namespace setup
