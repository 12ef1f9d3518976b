// The presets dialog (144) without its widgets: a working copy of the preset list, the presets
// of the chosen modality, the edited preset, New, Remove, OK and Cancel.
#pragma once

#include "viewer/browsers/windowpresets.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace tavion {

inline constexpr const char* kTextInvalidPresetName = "Invalid Preset Name";

class PresetsModel {
public:
    // Copies `presets`, chooses CT and shows its presets.
    explicit PresetsModel(const std::vector<WindowPreset>& presets);
    ~PresetsModel();

    // The modalities offered, in order; the others ("*" included) are kept but never shown.
    static const QStringList& modalities();
    int modality() const { return modality_; }

    // The lines of the chosen modality's presets (their names) and the selected one (-1: none).
    QStringList lines() const;
    int selectedLine() const { return selectedLine_; }

    // The edits: their text, whether they are enabled, and the "Hounsfield Units" label.
    const QString& name() const { return name_; }
    const QString& width() const { return width_; }
    const QString& level() const { return level_; }
    bool editsEnabled() const { return current_ != nullptr; }
    bool unitsVisible() const;
    // True once after the name edit should take the focus with its whole text selected.
    bool takeNameFocusRequest();

    // The user's actions. Leaving a preset whose name was erased shows "Invalid Preset Name"
    // and keeps the user on it (the modality and line stay as they were).
    void chooseModality(int index);
    void selectLine(int line);
    // Typing in the name edit: the line moves to the end of the list with the text typed; the
    // preset takes the name when it is left.
    void editName(const QString& text);
    void editWidth(const QString& text) { width_ = text; }
    void editLevel(const QString& text) { level_ = text; }
    void newPreset();
    void removePreset();
    // OK: false (after the message) when the edited preset cannot be left; else `target`
    // becomes the working list.
    bool accept(std::vector<WindowPreset>& target);

    // The working list as it stands (for tests and OK).
    std::vector<WindowPreset> workingList() const;

private:
    bool commit();
    void showModality();
    void showSelection();

    std::vector<std::unique_ptr<WindowPreset>> working_;
    std::vector<WindowPreset*> lines_;
    std::vector<QString> lineTexts_;
    int modality_ = -1;
    int selectedLine_ = -1;
    WindowPreset* current_ = nullptr;
    QString name_;
    QString width_ = QStringLiteral("0");
    QString level_ = QStringLiteral("0");
    bool nameFocusRequested_ = false;
};

} // namespace tavion
