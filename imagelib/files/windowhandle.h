// The window handle that every picture file function takes first, so that its calls look like
// the viewer's other bitmap calls; the functions never use it.
#pragma once

typedef void* HWND;
