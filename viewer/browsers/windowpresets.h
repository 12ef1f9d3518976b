// Named windows per modality: the process-wide preset list, its built-in content and the file
// Presets.dat (one preset per line: modality, tab, name, tab, width, tab, level).
#pragma once

#include <QString>

#include <vector>

namespace tavion {

struct WindowPreset {
    QString modality; // compared exactly with the image's Modality; "*" for every modality
    QString name;
    int width = 0; // width 0 with level 0: the whole pixel range of the image
    int level = 0;

    friend bool operator==(const WindowPreset&, const WindowPreset&) = default;
};

// Fields longer than these are cut when a file is read.
inline constexpr int kMaxPresetModalityLength = 11;
inline constexpr int kMaxPresetNameLength = 51;

// The list used when there is no presets file: Default, six CT and five MR windows.
const std::vector<WindowPreset>& builtInPresets();

// The process-wide list, in file order followed by presets added in the dialog.
std::vector<WindowPreset>& windowPresets();

// Presets.dat in the viewer's data directory (the program directory when writable).
QString presetsFilePath();

// The list a file gives: the built-in list when it does not exist, the single Default preset
// when it cannot be read, else one preset per line that has all four fields.
std::vector<WindowPreset> readPresetsFile(const QString& path);
// Writes beside the file first and renames over it, so that a failed write keeps the old file.
bool writePresetsFile(const QString& path, const std::vector<WindowPreset>& presets);

// Program start and end: read the list from presetsFilePath(), write it back there (a failure
// loses the run's changes, silently).
void loadPresetsFile();
void savePresetsFile();

} // namespace tavion
