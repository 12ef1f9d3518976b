// What the viewer's dialogs share: the integer field's check and their message boxes.
#pragma once

#include <QString>

#include <optional>

namespace tavion {

inline constexpr const char* kTextEnterInteger = "Please enter an integer.";

// The value of an integer field: the whole text, spaces around it allowed, one int; nothing
// for any other text (the field then refuses it with kTextEnterInteger).
std::optional<int> integerFieldValue(const QString& text);

// A message box of the viewer: caption "Tavion32", OK, owned by the main window.
void showViewerMessage(const QString& text);

} // namespace tavion
