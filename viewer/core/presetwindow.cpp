/*
 * Filters window presets by modality and turns a chosen preset into the window applied to the
 * image, converting CT levels to stored values.
 */
#include "presetwindow.h"

#include "overlaytext.h"

namespace tavion {

std::vector<const WindowPreset*> matchingPresets(const std::vector<WindowPreset>& presets,
                                                 const QString& modality) {
    std::vector<const WindowPreset*> matching;
    for (const WindowPreset& preset : presets)
        if (preset.modality == QLatin1String("*") || preset.modality == modality)
            matching.push_back(&preset);
    return matching;
}

Window presetWindow(long presetWidth, long presetLevel, const QString& modality, long minValue,
                    long maxValue) {
    // A 0/0 preset spans the image's range: min 0 and max 4095 give width 4095 and level 0 + 2047
    // = 2047.
    if (presetWidth == 0 && presetLevel == 0) {
        const long width = maxValue - minValue;
        return {width, minValue + width / 2};
    }
    const bool ct = modality == QLatin1String("CT");
    // A CT preset level of 40 becomes stored level 1064; the width is never shifted.
    return {presetWidth, ct ? presetLevel + kCtStoredOffset : presetLevel};
}

} // namespace tavion
