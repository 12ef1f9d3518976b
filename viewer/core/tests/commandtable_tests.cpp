// The command table, the menu and toolbar layouts, routing through the target chain, and the
// command line.
#include "viewer/core/commandids.h"
#include "viewer/core/commandrouter.h"
#include "viewer/core/commandtable.h"
#include "viewer/core/menulayout.h"
#include "viewer/core/startoptions.h"

#include <gtest/gtest.h>

#include <set>

namespace tavion {
namespace {

// Checks the command table against the menus and toolbar: ids must be unique, and every command
// used must have a table entry. The tests pin that each shortcut key is unique and belongs to its
// command, and how a prompt splits into status text and tooltip. They cover how CommandRouter
// walks a chain of targets, where the first target that knows a command decides both its state and
// who runs it. They also pin the top-level menu titles of both menu bars and how parseCommandLine
// maps argument lists to start options.
TEST(CommandTable, EachCommandOnceAndEveryMenuOrToolbarCommandPresent) {
    std::set<int> seen;
    for (const CommandInfo& info : commandTable())
        EXPECT_TRUE(seen.insert(info.command).second) << info.command;

    std::vector<int> used = toolbarCommands();
    // The lambda is held in a std::function so it can call itself on submenus. The children of
    // every item are walked, not only those of commands.
    std::function<void(const std::vector<MenuItem>&)> collect = [&](const auto& items) {
        for (const MenuItem& item : items) {
            if (item.kind == MenuItem::Kind::Command)
                used.push_back(item.command);
            collect(item.items);
        }
    };
    collect(noDocumentMenu());
    collect(documentMenu());
    // Ids of 0 are skipped.
    for (int command : used)
        if (command != 0)
            EXPECT_NE(findCommand(command), nullptr) << command;
}

TEST(CommandTable, AcceleratorsGoToTheirCommands) {
    const struct {
        const char* key;
        int command;
    } accelerators[] = {
        {"Ctrl+Shift+A", CmdAjustSelections}, {"Ctrl+B", CmdBrowseDisk},
        {"Ctrl+C", CmdCopy},                  {"Ctrl+Ins", CmdCopy},
        {"Ctrl+Shift+C", CmdClearSelection},  {"Ctrl+D", CmdBrowseDicomDir},
        {"Ctrl+I", CmdImageInformation},      {"Shift+M", CmdPanMode},
        {"Ctrl+N", CmdNew},                   {"Ctrl+O", CmdOpen},
        {"Ctrl+P", CmdPrint},                 {"Ctrl+Q", CmdQueryRetrieve},
        {"Ctrl+S", CmdSave},                  {"Ctrl+Shift+S", CmdSubimageMode},
        {"Alt+Backspace", CmdUndo},           {"Shift+Del", CmdCut},
        {"F5", CmdImport},                    {"F6", CmdNextPane},
        {"Shift+F6", CmdPreviousPane},        {"F8", CmdDicomStore},
        {"F9", CmdRecentFirst},               {"F11", CmdSpeedOff},
        {"F12", CmdSpeedOn},
    };
    // The table of shortcuts is built from the command table itself. emplace returns false when a
    // key's text is already owned, which flags the same key on two commands.
    std::map<QString, int> owners;
    for (const CommandInfo& info : commandTable())
        for (const QKeySequence& key : info.shortcuts)
            EXPECT_TRUE(owners.emplace(key.toString(), info.command).second)
                << "key on two commands: " << key.toString().toStdString();
    // A key missing from the table is inserted with 0 by operator[], so the equality fails for it.
    for (const auto& accelerator : accelerators)
        EXPECT_EQ(owners[QKeySequence(QString::fromLatin1(accelerator.key)).toString()],
                  accelerator.command)
            << accelerator.key;
    // There are 23 keys; CmdCopy owns two of them. Equal sizes prove the table has no shortcut
    // beyond this list.
    EXPECT_EQ(owners.size(), std::size(accelerators));
}

// Status text and tooltip come from one prompt string. The raw help prompt shows the two parts
// joined by a newline, and a prompt with no tooltip part yields an empty tooltip.
TEST(CommandTable, PromptsSplitIntoStatusTextAndToolTip) {
    const CommandInfo* zoomIn = findCommand(CmdPresetsPopup);
    ASSERT_NE(zoomIn, nullptr);
    EXPECT_EQ(statusText(zoomIn->prompt), "Presets...");
    EXPECT_EQ(toolTipText(zoomIn->prompt), "Presets");
    const CommandInfo* browse = findCommand(CmdBrowseDisk);
    EXPECT_EQ(statusText(browse->prompt), "Browse a given directory on a disk");
    EXPECT_EQ(toolTipText(browse->prompt), "");
    EXPECT_EQ(findCommand(CmdHelpIndex)->prompt, "Get help about Tavion...\nHelp...");
}

// A target that handles a fixed set of commands and records what it ran.
struct RecordingTarget : CommandTarget {
    std::set<int> handled;
    bool enabled = true;
    std::vector<int> ran;
    bool onCommand(int command) override {
        if (!handled.count(command))
            return false;
        ran.push_back(command);
        return true;
    }
    std::optional<CommandState> commandState(int command) const override {
        // Returning nullopt means the target does not know the command, so the router asks the
        // next target in the chain.
        if (!handled.count(command))
            return std::nullopt;
        CommandState state;
        state.enabled = enabled;
        return state;
    }
};

TEST(CommandRouter, FirstTargetOfTheChainThatHandlesACommandWins) {
    RecordingTarget view, document, application;
    view.handled = {CmdZoomIn};
    document.handled = {CmdZoomIn, CmdDicomStore};
    application.handled = {CmdOpen};
    const CommandRouter router([&] {
        return std::vector<CommandTarget*>{&view, &document, &application};
    });

    // The view precedes the document in the chain, so the view runs CmdZoomIn and the document
    // never records it.
    EXPECT_TRUE(router.execute(CmdZoomIn));
    EXPECT_TRUE(router.execute(CmdDicomStore));
    EXPECT_TRUE(router.execute(CmdOpen));
    EXPECT_EQ(view.ran, std::vector<int>{CmdZoomIn});
    EXPECT_EQ(document.ran, std::vector<int>{CmdDicomStore});
    EXPECT_EQ(application.ran, std::vector<int>{CmdOpen});

    // A command that no target knows is not run and reads as disabled.
    EXPECT_FALSE(router.execute(CmdUndo));
    EXPECT_FALSE(router.state(CmdUndo).enabled);
    EXPECT_TRUE(router.state(CmdOpen).enabled);
}

// The first target that answers for a command decides it. A disabled answer stops the walk and is
// not passed on to later targets.
TEST(CommandRouter, ADisabledCommandRunsNowhereEvenWhenALaterTargetWouldTakeIt) {
    RecordingTarget document, application;
    document.handled = {CmdDicomStore};
    document.enabled = false;
    application.handled = {CmdDicomStore};
    const CommandRouter router([&] {
        return std::vector<CommandTarget*>{&document, &application};
    });
    EXPECT_FALSE(router.state(CmdDicomStore).enabled);
    EXPECT_FALSE(router.execute(CmdDicomStore));
    EXPECT_TRUE(document.ran.empty());
    EXPECT_TRUE(application.ran.empty());
}

// '&' marks mnemonics in the titles, so it is removed before comparing.
std::vector<QString> titles(const std::vector<MenuItem>& menu) {
    std::vector<QString> result;
    for (const MenuItem& item : menu)
        result.push_back(QString(item.title).remove('&'));
    return result;
}

TEST(MenuLayout, TopLevelMenusOfBothMenuBars) {
    EXPECT_EQ(titles(noDocumentMenu()), (std::vector<QString>{"File", "Edit", "View", "Help"}));
    EXPECT_EQ(titles(documentMenu()),
              (std::vector<QString>{"File", "Edit", "View", "Tools", "Window", "Help"}));
}

TEST(StartOptions, CommandLines) {
    const struct {
        QStringList arguments;
        QStringList files;
        bool splash;
        bool print;
        QString screenshot;
        bool help;
        bool error;
    } cases[] = {
        {{}, {}, true, false, {}, false, false},
        {{"a.dcm", "b.dcm"}, {"a.dcm", "b.dcm"}, true, false, {}, false, false},
        {{"--no-splash", "a.dcm"}, {"a.dcm"}, false, false, {}, false, false},
        {{"--screenshot", "s.png", "a.dcm"}, {"a.dcm"}, true, false, "s.png", false, false},
        {{"--screenshot=s.png"}, {}, true, false, "s.png", false, false},
        {{"--", "--no-splash"}, {"--no-splash"}, true, false, {}, false, false},
        {{"--help"}, {}, true, false, {}, true, false},
        {{"--screenshot"}, {}, true, false, {}, false, true},
        {{"--screenshot="}, {}, true, false, {}, false, true},
        {{"--bogus"}, {}, true, false, {}, false, true},
        {{"--print", "a.dcm"}, {"a.dcm"}, false, true, {}, false, false},
    };
    for (const auto& c : cases) {
        const StartOptions options = parseCommandLine(c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(options.files, c.files);
        EXPECT_EQ(options.showSplash, c.splash);
        EXPECT_EQ(options.print, c.print);
        EXPECT_EQ(options.screenshotPath, c.screenshot);
        EXPECT_EQ(options.help, c.help);
        // The error is a message string; a non-empty message means the command line was rejected.
        EXPECT_EQ(!options.error.isEmpty(), c.error);
    }
}

} // namespace
} // namespace tavion
