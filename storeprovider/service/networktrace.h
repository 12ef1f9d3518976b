// The toolkit's network diagnostics, split by layer: the upper-layer (DUL) trace and the
// message (DIMSE) trace each on their own switch, though the toolkit writes both through one
// logger. Warnings and errors always pass.
#pragma once

namespace nimbre {

void setNetworkTraces(bool upperLayer, bool messages);

} // namespace nimbre
