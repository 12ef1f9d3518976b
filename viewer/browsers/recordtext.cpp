/*
 * Looks up one element of a record and returns its value as Latin-1 text, or the caller's `absent`
 * text when the element is missing.
 */
#include "viewer/browsers/recordtext.h"

namespace tavion {

QString recordText(const DCT_Node& record, ElementIdType id, const QString& absent, bool* present) {
    const DCT_Node* node = record.FindNode(id);
    if (present) {
        *present = node != nullptr;
    }
    if (!node) {
        return absent;
    }
    // The buffer is zero-filled, so a node that writes nothing gives an empty string.
    char value[256] = {};
    node->GetValue(value, sizeof value);
    return QString::fromLatin1(value);
}

} // namespace tavion
