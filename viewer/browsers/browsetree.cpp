/*
 * Builds the browse tree one record at a time. Each helper looks up its node by key and appends a
 * new one only when the key is absent, so a record seen twice lands in the existing node.
 */
#include "viewer/browsers/browsetree.h"

namespace tavion {

CBrowsePatient& findOrAddPatient(BrowseTree& tree, const QString& patientId, const QString& name) {
    // An existing patient keeps its first name; `name` is used only when a new patient is
    // appended.
    if (CBrowsePatient* patient = tree.find(patientId)) {
        return *patient;
    }
    auto patient = std::make_unique<CBrowsePatient>();
    patient->patientId = patientId;
    patient->name = name;
    return *tree.append(patientId, std::move(patient));
}

CBrowseStudy& findOrAddStudy(CBrowsePatient& patient, CBrowseStudy study, bool* added) {
    CBrowseStudy* found = patient.studies.find(study.studyUid);
    if (added) {
        *added = found == nullptr;
    }
    if (found) {
        return *found;
    }
    // The key is copied first because `study` is moved into the new node in the same statement,
    // and argument order is unspecified.
    const QString key = study.studyUid;
    return *patient.studies.append(key, std::make_unique<CBrowseStudy>(std::move(study)));
}

CBrowseSeries& findOrAddSeries(CBrowseStudy& study, CBrowseSeries series, bool* added) {
    CBrowseSeries* found = study.series.find(series.seriesUid);
    if (added) {
        *added = found == nullptr;
    }
    if (found) {
        return *found;
    }
    const QString key = series.seriesUid;
    return *study.series.append(key, std::make_unique<CBrowseSeries>(std::move(series)));
}

bool addImage(CBrowseSeries& series, CBrowseImage image) {
    if (series.images.find(image.imageUid)) {
        return false;
    }
    const QString key = image.imageUid;
    series.images.append(key, std::make_unique<CBrowseImage>(std::move(image)));
    return true;
}

QString shownPatientName(const QString& value, bool present) {
    if (!present) {
        return QStringLiteral("?");
    }
    // Example: "Doe^Jane" is shown as "DOE^JANE".
    return value.isEmpty() ? QStringLiteral("<Anonymous>") : value.toUpper();
}

} // namespace tavion
