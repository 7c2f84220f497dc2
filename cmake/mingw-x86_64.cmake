# 64-bit Windows (the build whose behaviour is tested under 64-bit Wine).
set(PONDREL_TARGET_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
