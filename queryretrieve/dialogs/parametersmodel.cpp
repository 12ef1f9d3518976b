/*
 * Turns FilterParameters into what the parameters dialog shows and back again. The constructor
 * derives a sex list row from the sex text and encodes the date preset at the given time.
 * accepted() writes the chosen row's code back, or keeps the original text when no row matches.
 */
#include "queryretrieve/dialogs/parametersmodel.h"

#include "queryretrieve/engine/studydatepreset.h"

namespace fendra::dialogs {

namespace {

const char* const kSexCodes[4] = {"", "M", "F", "O"};

// An empty text is row 0. Otherwise only the first character is compared with rows 1 to 3, so
// "Male" gives 1 and "X" gives -1.
int sexRowOf(const QString& sex) {
    if (sex.isEmpty())
        return 0;
    for (int row = 1; row < 4; ++row)
        if (sex.front() == QLatin1Char(kSexCodes[row][0]))
            return row;
    return -1;
}

} // namespace

const char* const ParametersModel::kSexRows[4] = {"Any", "Male", "Female", "Unspecified"};

ParametersModel::ParametersModel(const FilterParameters& values, std::time_t now)
    : values_(values), sexRow_(sexRowOf(values.patientSex)) {
    setDateRow(values.dateEncoding, now);
}

void ParametersModel::setDateRow(int row, std::time_t now) {
    values_.dateEncoding = row;
    encodedDate_ = QString::fromStdString(engine::encodeStudyDatePreset(row, now));
}

FilterParameters ParametersModel::accepted() const {
    FilterParameters result = values_;
    if (sexRow_ >= 0 && sexRow_ < 4)
        result.patientSex = kSexCodes[sexRow_];
    return result;
}

} // namespace fendra::dialogs
