// Zoom of KVT_DicomImage: the factor and the way enlargement is done, and the display size
// that the frame's bitmap will have with the pixel aspect correction.
#include "imagelib/image/dicomimage.h"

#include "imagelib/image/imagegeometry.h"
#include "imagelib/zoom/zoomfactor.h"

void KVT_DicomImage::SetZoom(double factor, ZoomType type) {
    if (factor == zoom && type == zoomType)
        return;
    zoom = kvIsUnityZoom(factor) ? 1.0 : factor;
    zoomType = type;
    // Kept raw images are at the old zoom; bitmaps were made from them.
    FreeAllPixelBuffers();
    ForgetAllDibs();
}

void KVT_DicomImage::GetZoom(double& factor, ZoomType& type) {
    factor = zoom;
    type = zoomType;
}

unsigned short KVT_DicomImage::GetDisplayWidth() {
    return gravon::nominalWidth(kvZoomedLength(columns, zoom), {aspectVertical, aspectHorizontal});
}

unsigned short KVT_DicomImage::GetDisplayHeight() {
    return gravon::nominalHeight(kvZoomedLength(rows, zoom), {aspectVertical, aspectHorizontal});
}

int KVT_DicomImage::GetDisplaySize(unsigned short& width, unsigned short& height) {
    width = GetDisplayWidth();
    height = GetDisplayHeight();
    return width != 0;
}
