// The installer's own texts, byte for byte (their spelling included).
#pragma once

namespace setup::text {

inline constexpr const char* kWelcome = "Welcome in Tavion Setup program.";
inline constexpr const char* kDestination =
    "Tavion will be installed in the following directory.\n\n"
    "Change the destination and press OK to continue. ";
inline constexpr const char* kNoDestination = "You have to specify a destination directory !";
inline constexpr const char* kNotAbsolute =
    "An absolute path is requred !\n(Drive has to be specified)";
inline constexpr const char* kSetupError = "Setup Error";

// confirmationTexts uses kAskSetupIn, the directory and kDoYouAgree with the button kYes when the
// destination already exists; otherwise it uses kDirectory, the directory and kCreateIt with the
// button kCreate.
inline constexpr const char* kAskSetupIn = "You asked for setup in";
inline constexpr const char* kDoYouAgree = "Do you agree ?";
inline constexpr const char* kYes = "Yes";
inline constexpr const char* kDirectory = "Directory";
inline constexpr const char* kCreateIt = "doest not exist. Create it ?";
inline constexpr const char* kCreate = "Create";
inline constexpr const char* kCorrect = "Correct";
// SetupWizard::confirm returns this text when the missing destination could not be created, and
// sends the wizard back to Destination.
inline constexpr const char* kCannotCreate = "Sorry...\nThis directory cannot be created";

inline constexpr const char* kCopying = "Copying files";
// %1 is filled with the file's path, so a message reads as that path, a line break, then the text.
// The copier tests expect exactly sourcePath plus "\nCan't open file for reading".
inline constexpr const char* kCantRead = "%1\nCan't open file for reading";
inline constexpr const char* kCantWrite = "%1\nCan't open file for writing";
inline constexpr const char* kDriveFull = "Error copying file\nIs destination drive full ?";
inline constexpr const char* kFailure = "Error in Tavion Setup !...";

inline constexpr const char* kAbortQuestion = "Are you sure that you want to abort setup ?";
inline constexpr const char* kAbortAsked = "You asked to abort the installation process.";
inline constexpr const char* kComplete = "Tavion installation is complete";
inline constexpr const char* kNotComplete = "Tavion Installation is not complete";
inline constexpr const char* kCorrectAndRetry = "Correct indicated error and try again";
inline constexpr const char* kBye = "Bye";

// createShortcuts reports this when neither XDG_DATA_HOME nor HOME holds an absolute path. It
// reports kNoGroup when the group folder cannot be made, and kSaveFailed once for each entry that
// fails to write.
inline constexpr const char* kNoProgramsFolder = "Error while getting program startup location";
inline constexpr const char* kNoGroup = "Sorry, cannot create registry group...";
inline constexpr const char* kSetPathFailed = "SetPath failed!";
inline constexpr const char* kSetDescriptionFailed = "SetDescription failed!";
inline constexpr const char* kSetWorkingDirectoryFailed = "SetWorkingDirectory failed!";
inline constexpr const char* kSaveFailed = "Save failed!";
// entryText fills %1 with the full path of the entry's target and writes the result, escaped, as
// the entry's Comment key.
inline constexpr const char* kShortcutTo = "Shortcut to %1";

inline constexpr const char* kBackgroundFailed = "Erreur création ScreenWindow";
inline constexpr const char* kBackgroundFailedTitle = "Erreur";

} // namespace setup::text
