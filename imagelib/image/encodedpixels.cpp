// Entry points for encapsulated (compressed) frames. No decoder is built in yet: such a frame
// produces no raw image, so its bitmap slot takes the failed marker and nothing is misread.
#include "imagelib/image/dicomimage.h"

int KVT_DicomImage::LoadEncodedPixelData(int /*frame*/) {
    return 0;
}

int KVT_DicomImage::LoadRlePixelData(int /*frame*/) {
    return 0;
}
