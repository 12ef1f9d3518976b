// The image library's class and function interface: KVT_DicomImage, raw images and the
// kv bitmap functions. Programs include this one header.
#pragma once

#include "imagelib/rawimage.h"
#include "imagelib/bitmap/devicebitmap.h"
#include "imagelib/bitmap/dibpaint.h"
#include "imagelib/bitmap/dibpalette.h"
#include "imagelib/bitmap/packeddib.h"
#include "imagelib/display/rawdib.h"
#include "imagelib/display/windowing.h"
#include "imagelib/zoom/dibzoom.h"
#include "imagelib/zoom/magnifier.h"
#include "imagelib/zoom/rawzoom.h"
#include "imagelib/zoom/zoomfactor.h"
#include "imagelib/display/compressor.h"
#include "imagelib/image/dicomimage.h"
