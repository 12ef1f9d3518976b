/*
 * Holds a working copy of the presets and the dialog's state over it. working_ owns the copies
 * through unique_ptr, so the raw pointers in lines_ and current_ stay valid as presets are added.
 * lines_ and lineTexts_ are parallel lists of the chosen modality's presets and the texts shown
 * for them. Every action that leaves the edited preset first calls commit, which writes the edit
 * texts into current_, and then rebuilds the display state through showModality or showSelection.
 */
#include "viewer/browsers/presetsmodel.h"

#include "viewer/browsers/dialogfields.h"

#include <utility>

namespace tavion {

PresetsModel::PresetsModel(const std::vector<WindowPreset>& presets)
{
    for (const WindowPreset& preset : presets)
        working_.push_back(std::make_unique<WindowPreset>(preset));
    // Index 0 is CT. current_ is still null, so this first commit has nothing to take.
    chooseModality(0);
}

PresetsModel::~PresetsModel() = default;

const QStringList& PresetsModel::modalities()
{
    static const QStringList list = {"CT", "MR", "CR", "US", "XA", "NM", "RF", "DS", "DX"};
    return list;
}

QStringList PresetsModel::lines() const
{
    return QStringList(lineTexts_.begin(), lineTexts_.end());
}

bool PresetsModel::unitsVisible() const
{
    // Only index 0, CT, shows the units label.
    return modality_ == 0;
}

bool PresetsModel::takeNameFocusRequest()
{
    return std::exchange(nameFocusRequested_, false);
}

// Takes the edits into the preset being edited. A width or level that is not a number is
// refused with the integer field's message and nothing is taken; an empty name cannot be left.
bool PresetsModel::commit()
{
    if (!current_)
        return true;
    const std::optional<int> width = integerFieldValue(width_);
    const std::optional<int> level = integerFieldValue(level_);
    if (!width || !level) {
        showViewerMessage(kTextEnterInteger);
        return true;
    }
    if (modality_ < 0)
        return true;
    // False makes the caller show "Invalid Preset Name" and stay on the preset.
    if (name_.isEmpty())
        return false;
    current_->name = name_;
    current_->width = *width;
    current_->level = *level;
    return true;
}

void PresetsModel::chooseModality(int index)
{
    if (!commit()) {
        showViewerMessage(kTextInvalidPresetName);
        return;
    }
    // An index outside the list, such as -1 or 9 with nine modalities, becomes -1, which shows no
    // presets.
    modality_ = index >= 0 && index < modalities().size() ? index : -1;
    showModality();
}

void PresetsModel::showModality()
{
    // Cleared first because the edits are reset just below; otherwise selectLine's commit would
    // find an empty name on the old preset and refuse.
    current_ = nullptr;
    lines_.clear();
    lineTexts_.clear();
    selectedLine_ = -1;
    name_.clear();
    width_ = level_ = QStringLiteral("0");
    if (modality_ < 0)
        return;
    const QString& chosen = modalities()[modality_];
    for (const auto& preset : working_) {
        if (preset->modality == chosen) {
            lines_.push_back(preset.get());
            lineTexts_.push_back(preset->name);
        }
    }
    selectLine(lines_.empty() ? -1 : 0);
}

void PresetsModel::selectLine(int line)
{
    if (!commit()) {
        showViewerMessage(kTextInvalidPresetName);
        return;
    }
    // Any line outside the list, such as the -1 of an emptied list, becomes -1.
    selectedLine_ = line >= 0 && line < static_cast<int>(lines_.size()) ? line : -1;
    showSelection();
}

void PresetsModel::showSelection()
{
    name_.clear();
    width_ = level_ = QStringLiteral("0");
    if (selectedLine_ < 0)
        return;
    current_ = lines_[static_cast<std::size_t>(selectedLine_)];
    name_ = current_->name;
    width_ = QString::number(current_->width);
    level_ = QString::number(current_->level);
    // Raised on each selection and consumed by takeNameFocusRequest.
    nameFocusRequested_ = true;
}

void PresetsModel::editName(const QString& text)
{
    name_ = text;
    if (!current_ || selectedLine_ < 0)
        return;
    lines_.erase(lines_.begin() + selectedLine_);
    lineTexts_.erase(lineTexts_.begin() + selectedLine_);
    lines_.push_back(current_);
    lineTexts_.push_back(text);
    selectedLine_ = static_cast<int>(lines_.size()) - 1;
}

void PresetsModel::newPreset()
{
    if (!commit()) {
        showViewerMessage(kTextInvalidPresetName);
        return;
    }
    if (modality_ < 0)
        return;
    const QString& chosen = modalities()[modality_];
    working_.push_back(std::make_unique<WindowPreset>(
        WindowPreset{chosen, QStringLiteral("New ") + chosen + QStringLiteral(" Preset"), 256, 128}));
    lines_.push_back(working_.back().get());
    lineTexts_.push_back(working_.back()->name);
    // commit has already run; clearing current_ keeps selectLine's commit from writing the old
    // preset's edits a second time.
    current_ = nullptr;
    selectLine(static_cast<int>(lines_.size()) - 1);
}

void PresetsModel::removePreset()
{
    commit();
    if (!current_)
        return;
    const WindowPreset* removed = current_;
    // Destroys the owned preset, which leaves current_ dangling until it is cleared. Choosing the
    // same modality again then rebuilds its lines without it.
    std::erase_if(working_, [removed](const auto& preset) { return preset.get() == removed; });
    current_ = nullptr;
    chooseModality(modality_);
}

bool PresetsModel::accept(std::vector<WindowPreset>& target)
{
    if (!commit()) {
        showViewerMessage(kTextInvalidPresetName);
        return false;
    }
    // Copies the values, so target never refers to the working objects.
    target = workingList();
    return true;
}

std::vector<WindowPreset> PresetsModel::workingList() const
{
    std::vector<WindowPreset> list;
    for (const auto& preset : working_)
        list.push_back(*preset);
    return list;
}

} // namespace tavion
