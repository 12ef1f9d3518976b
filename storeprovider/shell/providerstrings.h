// The tray program's string table by resource number (titles, tooltips, prompts), in English
// or, when the user's language is French, in the second set.
#pragma once

#include <QString>

namespace nimbre {

enum StringId : int {
    kMainTitle = 2,
    kTipInactive = 103,
    kTipListening = 104,
    kTipReceiving = 105,
    kClearWindowHelp = 32773,
    kViewLogHelp = 32775,
    kStopHelp = 32776,
    kOptionsHelp = 32777,
    kReallyStop = 32778,
    kProgramTitle = 57344,
    kReady = 57345,
    kExitHelp = 57665,
};

QString providerString(int number);
// The same table for a given language set (1036 is the French one).
QString providerString(int number, int languageSet);

} // namespace nimbre
