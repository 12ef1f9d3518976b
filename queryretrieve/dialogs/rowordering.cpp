#include "queryretrieve/dialogs/rowordering.h"

#include "queryretrieve/dialogs/rowappearance.h"

#include <cstring>

namespace fendra::dialogs {

namespace {

// strncmp compares as unsigned char, so "DOE" goes before "doe" and accented names after.
int compareField(const char* a, const char* b, std::size_t width) {
    return std::strncmp(a, b, width);
}

} // namespace

int compareStudies(const StudyRecord& a, const StudyRecord& b, int sortType) {
    if (sortType == 0)
        return compareField(a.patientName, b.patientName, sizeof a.patientName);
    return compareField(b.studyDate, a.studyDate, sizeof a.studyDate);
}

int compareImages(const ImageRecord& a, const ImageRecord& b) {
    const std::optional<int> left = imageNumberValue(a.imageNumber);
    const std::optional<int> right = imageNumberValue(b.imageNumber);
    if (!left || !right || *left == *right)
        return 0;
    return *left < *right ? -1 : 1;
}

} // namespace fendra::dialogs
