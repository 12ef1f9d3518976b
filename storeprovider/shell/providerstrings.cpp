/*
 * Looks up the tray program's texts by number: a language set may override a few entries before
 * one shared table, and the one-argument form picks the set from the user's locale.
 */
#include "providerstrings.h"

#include <QLocale>

namespace nimbre {

QString providerString(int number, int languageSet) {
    // Set 1036 overrides only the two tooltips below; every other number, and any other set, falls
    // through to the shared table.
    if (languageSet == 1036) {
        if (number == kTipInactive)
            return "Nimbre32 Inactive";
        if (number == kTipReceiving)
            return "Nimbre32 Receiving images";
    }
    switch (number) {
    case kMainTitle:
        return "Nimbre32 - Dicom Store Provider for Windows 95";
    case kTipInactive:
        return "Nimbre32 Inactive...";
    case kTipListening:
        return "Nimbre32 Listening for incoming images";
    case kTipReceiving:
        return "Nimbre32 Receiving Images...";
    case kClearWindowHelp:
        return "Erase the contents of the window";
    case kViewLogHelp:
        return "View Log Window";
    case kStopHelp:
        return "Quit Nimbre32 and remove from system tray";
    case kOptionsHelp:
        return "Nimbre32 Options";
    case kReallyStop:
        return "Really Stop Nimbre32 ?";
    case kProgramTitle:
        return "Nimbre32";
    case kReady:
        return "Ready";
    case kExitHelp:
        return "Exit Nimbre32 (Well, not really--just hide it)\nExit";
    // Unknown numbers give an empty string.
    default:
        return {};
    }
}

QString providerString(int number) {
    // Uses the default QLocale: French gives set 1036, and anything else gives 1033.
    const bool french = QLocale().language() == QLocale::French;
    return providerString(number, french ? 1036 : 1033);
}

} // namespace nimbre
