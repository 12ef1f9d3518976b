// The text of one element of a data set or DICOMDIR record as the browsers read it: at most 255
// bytes, or a stand-in when the element is absent.
#pragma once

#include "contracts/morvel32.h"

#include <QString>

namespace tavion {

// `absent` when the element is missing; `present`, when given, says which it was.
QString recordText(const DCT_Node& record, ElementIdType id, const QString& absent,
                   bool* present = nullptr);

} // namespace tavion
