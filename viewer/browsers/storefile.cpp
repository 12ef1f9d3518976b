/*
 * Sends one file by C-STORE, either the file itself or, when the choice asks for anonymisation, a
 * copy made by anonymizeFile with the new ID, name and darkened rectangle. The outcome is mapped
 * to a StoreResult.
 */
#include "viewer/browsers/storefile.h"

#include "contracts/ostrel32.h"

#include <QFile>

namespace tavion {
namespace {

bool send(const DicomStoreChoice& choice, const QByteArray& path)
{
    return kvDcmStore(choice.ownTitle.toLatin1().constData(),
                      choice.calledTitle.toLatin1().constData(),
                      choice.host.toLocal8Bit().constData(), choice.port, path.constData()) != 0;
}

} // namespace

StoreResult storeFile(const DicomStoreChoice& choice, const QString& path)
{
    // QFile::encodeName gives the path in the file system's local encoding.
    if (!choice.anonymize)
        return send(choice, QFile::encodeName(path)) ? StoreResult::Stored : StoreResult::Refused;
    const AnonymizedCopy copy =
        anonymizeFile(path, choice.newId, choice.newName, choice.darkenRect());
    // A copy that could not be made returns before any send, so the original file never goes out
    // when anonymisation was chosen.
    if (!copy)
        return StoreResult::NotAnonymized;
    return send(choice, QByteArray::fromStdString(copy.path())) ? StoreResult::Stored
                                                                : StoreResult::Refused;
}

} // namespace tavion
