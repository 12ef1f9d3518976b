// What the library does as a whole in its host, through its exported functions only: its own
// session log opened at load with the engine's lines in it rather than on the host's standard
// output, the language files, and a host without widgets.
#include "korva_test_support.h"

#include "platform/programdir.h"
#include "platform/ui.h"
#include "queryretrieve/fendra32.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Reads the whole file into one string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The session log lives in the library's data directory under logfiles.
std::filesystem::path libraryLogPath() {
    return std::filesystem::path(platform::dataDirectory("Fendra32")) / "logfiles" /
           "Fendra-log.txt";
}

// The header is framed by rows of 56 stars, with a session line after the first row.
TEST(LibraryLog, OpenedAtLoadWithItsHeaderAndTakesTheEngineLines) {
    const std::string log = readFile(libraryLogPath());
    const std::string stars(56, '*');
    EXPECT_NE(log.find("\n" + stars + "\n* Fendra32 Session : "), std::string::npos);
    EXPECT_NE(log.find("mn\n" + stars + "\n"), std::string::npos);

    DicomPeer peer{};
    std::strcpy(peer.name, "Gone");
    std::strcpy(peer.host, "127.0.0.1");
    std::strcpy(peer.aeTitle, "GONE");
    peer.port = korva::test::freeLoopbackPort();
    const std::string host = "Connection to 127.0.0.1 (AETitle = <GONE>) as <LOGTEST> on port " +
                             std::to_string(peer.port);
    // Verbose mode makes the engine write a connection line. Capturing both standard streams shows
    // that this line and the error line go to the library's log, not to the host's output.
    kvFendraSetVerbose(1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    StudyRecord filter{};
    StudyRecord* list = nullptr;
    // The peer's port is free, so the association fails and the call returns 0 with no list.
    EXPECT_EQ(kvFendraGetStudyList("LOGTEST", &peer, nullptr, &list, &filter), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    kvFendraSetVerbose(0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(out.find(host), std::string::npos);
    EXPECT_EQ(err.find("[QS-ERROR]"), std::string::npos);
    const std::string after = readFile(libraryLogPath());
    EXPECT_NE(after.find(host), std::string::npos);
    EXPECT_NE(after.find("[QS-ERROR]\t Association Request Failed:"), std::string::npos);
}

// The status line and the close button of the query dialog as it opens through the exported
// function, in an application of this test's own.
QStringList openingTexts() {
    // The arguments are static because QApplication keeps referring to argc and argv after it is
    // constructed.
    static int argc = 1;
    static char name[] = "fendra32_library_tests";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    // The dialog keeps its choices in the settings; these go to a directory of their own.
    const korva::test::TempDir settings("fendra-library-settings");
    // Set before the dialog opens, so its settings land in the temporary directory. The variable
    // is unset again before that directory is removed at return.
    setenv("XDG_CONFIG_HOME", settings.path().c_str(), 1);
    QStringList texts;
    // A zero-delay timer first runs when an event loop turns, here inside the modal dialog's own
    // loop. The lambda reads the status label and the close button, then clicks the button to end
    // the dialog.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        texts << dialog->findChild<QLabel*>("id1065")->text();
        auto* close = dialog->findChild<QPushButton*>("id2");
        texts << close->text();
        close->click();
    });
    // Blocks until the close button ends the dialog, and passes an empty peer list.
    kvFendraProcessDialogWithStrings("KORVAQR", "", nullptr);
    unsetenv("XDG_CONFIG_HOME");
    return texts;
}

TEST(Language, MissingFilesNameTheCodeAndKeepTheBuiltInTexts) {
    platform::ScriptedUi ui;
    // "Xx" has no language file, so exactly one message appears, naming the code.
    kvFendraSetLanguage("Xx");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Can't set load QnR resources for language <Xx> !");
    // An over-long code also fails with a single message. After both failures the dialog still
    // shows its built-in English texts.
    kvFendraSetLanguage(std::string(300, 'a').c_str());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(openingTexts(), (QStringList{"Ready", "Close"}));
}

TEST(Language, ALoadedLanguageTranslatesTheStringTable) {
    korva::test::TempDir dir("fendra-language");
    // The source is compiled by lrelease into FendraZz.qm in the library's directory, where the
    // code "Zz" finds it.
    const std::filesystem::path source = dir / "FendraZz.ts";
    std::ofstream(source) << R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS><TS version="2.1" language="fr">
<context><name>Fendra32</name>
<message><source>Ready</source><translation>Pret</translation></message>
<message><source>Close</source><translation>Fermer</translation></message>
</context></TS>
)";
    const std::filesystem::path target =
        std::filesystem::path(FENDRA32_LIBRARY_DIR) / "FendraZz.qm";
    ASSERT_EQ(korva::test::runCommand(
                  {"/usr/lib/qt6/bin/lrelease", source.string(), "-qm", target.string()})
                  .exitCode,
              0);
    platform::ScriptedUi ui;
    kvFendraSetLanguage("Zz");
    // The file is deleted right after loading. The dialog still shows the translations, so they
    // are taken when the language is set.
    std::filesystem::remove(target);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(openingTexts(), (QStringList{"Pret", "Fermer"}));
}

TEST(DialogHost, AnApplicationWithoutWidgetsGetsALineOnStandardErrorAndNoDialog) {
    static int argc = 1;
    static char name[] = "fendra32_library_tests";
    static char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    // A list holding only a null pointer.
    DicomPeer* none[] = {nullptr};
    testing::internal::CaptureStderr();
    // A widget in this host would end the process.
    kvFendraProcessDialog("KORVAQR", none, none);
    kvFendraProcessDialogWithStrings("KORVAQR", "Archive*127.0.0.1*104*ARCHIVE\\", nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string line =
        "Fendra32: the query/retrieve dialog needs a QApplication; the host has only a "
        "QCoreApplication\n";
    const std::size_t first = err.find(line);
    ASSERT_NE(first, std::string::npos) << err;
    // The second search starts after the first hit, so the line must appear twice, once for each
    // entry point.
    EXPECT_NE(err.find(line, first + 1), std::string::npos) << err;
}

} // namespace
