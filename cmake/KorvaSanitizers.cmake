# ASan and UBSan for the whole build (the CI build), so any read or write outside a buffer fails a test.
if(KORVA_SANITIZE)
  set(KORVA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize=vptr
      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${KORVA_SANITIZER_FLAGS})
  add_link_options(${KORVA_SANITIZER_FLAGS})
endif()
