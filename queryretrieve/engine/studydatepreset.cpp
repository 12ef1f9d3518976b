/*
 * Maps the study date preset indexes to their labels and to Study Date matching values. Each value
 * is found by subtracting the preset's seconds from now and formatting the resulting local date as
 * YYYYMMDD.
 */
#include "queryretrieve/engine/studydatepreset.h"

#include <cstdio>

namespace fendra::engine {

namespace {

struct Preset {
    const char* text;
    std::time_t secondsAgo;
    bool openRange;
};

const Preset kPresets[kStudyDatePresetCount] = {
    {"Any", 0, false},
    {"Today", 0, false},
    {"Yesterday", 86400, false},
    {"Since one week", 604800, true},
    {"Since one month", 2678400, true},
    {"Since six months", 15811200, true},
    {"Since one year", 31622400, true},
};

std::string localDate(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

} // namespace

const char* studyDatePresetText(int index) {
    return index >= 0 && index < kStudyDatePresetCount ? kPresets[index].text : nullptr;
}

std::string encodeStudyDatePreset(int index, std::time_t now) {
    if (index < 0 || index >= kStudyDatePresetCount)
        return "???";
    if (index == 0)
        return "";
    const Preset& preset = kPresets[index];
    // For example, Yesterday gives the local YYYYMMDD of now minus 86400 seconds. The open-range
    // presets append "-", which matches that date and every later one.
    return localDate(now - preset.secondsAgo) + (preset.openRange ? "-" : "");
}

} // namespace fendra::engine
