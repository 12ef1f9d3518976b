// The toolkit's decoders for encapsulated pixel data (RLE, JPEG, JPEG-LS), registered before each
// store so that a compressed file can still go to a peer that accepts only uncompressed data.
#pragma once

namespace korva::ostrel {

void registerDecoders();

} // namespace korva::ostrel
