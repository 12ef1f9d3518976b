// The dialogs' language: translations "Fendra<code>.qm" beside the library, loaded on request
// and installed into the application that shows the dialogs.
#pragma once

namespace fendra::dialogs {

// Loads the translations of `code`; when they cannot be loaded, says so in a message box and
// keeps the built-in texts.
void setLanguage(const char* code);
// Installs the loaded translations into the running application, once.
void installLanguage();

} // namespace fendra::dialogs
