// The image library's class and function interface: KVT_DicomImage, raw images and the
// kv bitmap functions. Programs include this one header.
#pragma once

#include "imagelib/rawimage.h"
#include "imagelib/image/dicomimage.h"
