/* The flat header must be valid C: this translation unit is compiled as C into the test. */
#include "imagelib/gravon32_flat.h"

int kvFlatHeaderIsC(void) {
    RECT rect = {0, 0, 1, 1};
    HPALETTE palette = 0;
    KVT_DicomImage* image = 0;
    return rect.right + (palette == 0) + (image == 0);
}
