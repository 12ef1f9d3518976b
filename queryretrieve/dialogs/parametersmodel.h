// The logic of dialog 129 "Query & Retrieve Parameters": patient and study filters, the study
// date preset with its encoded value, and the query model that enables the patient filters.
#pragma once

#include <QString>
#include <ctime>

namespace fendra::dialogs {

// The values the dialog edits; the query dialog hands them in and takes them back on OK.
struct FilterParameters {
    bool patientRoot = false;
    QString patientName;
    QString patientSex; // "", "M", "F" or "O" (anything else is kept as it came)
    QString patientBirthDate;
    QString patientId;
    int dateEncoding = 0;
    QString studyDescription;
    QString studyId;
};

class ParametersModel {
public:
    // Sex list rows and date list rows as the dialog shows them.
    static const char* const kSexRows[4];

    ParametersModel(const FilterParameters& values, std::time_t now);

    bool patientRoot() const { return values_.patientRoot; }
    // "Patient Root" enables the four patient filter fields, "Study Root" disables them.
    void setPatientRoot(bool on) { values_.patientRoot = on; }
    bool patientFieldsEnabled() const { return values_.patientRoot; }

    // -1 when the sex text starts with a character the list does not know.
    int sexRow() const { return sexRow_; }
    void setSexRow(int row) { sexRow_ = row; }

    int dateRow() const { return values_.dateEncoding; }
    // A new date row; the hidden field gets the preset encoded at `now`.
    void setDateRow(int row, std::time_t now);
    const QString& encodedDate() const { return encodedDate_; }

    FilterParameters& edits() { return values_; }
    // The values as OK takes them: the sex from the selected row (kept without a selection).
    FilterParameters accepted() const;

private:
    FilterParameters values_;
    int sexRow_ = -1;
    QString encodedDate_;
};

} // namespace fendra::dialogs
