# 32-bit Windows (the shipped helper).
set(PONDREL_TARGET_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
