// The relative study date choices of the study filter ("Any", "Today", ... "Since one year")
// and their Study Date matching values, from the local date at the moment of encoding.
#pragma once

#include <ctime>
#include <string>

namespace fendra::engine {

inline constexpr int kStudyDatePresetCount = 7;

// "Any", "Today", "Yesterday", "Since one week", "Since one month", "Since six months",
// "Since one year"; null for any other index.
const char* studyDatePresetText(int index);
// The matching value of preset `index` at `now`: "" for Any, YYYYMMDD for Today and Yesterday,
// YYYYMMDD- for the open ranges, "???" for any other index.
std::string encodeStudyDatePreset(int index, std::time_t now);

} // namespace fendra::engine
