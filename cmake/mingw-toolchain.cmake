# Cross-compiling toolchain for MinGW-w64 with the posix thread model.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT DEFINED PONDREL_TARGET_ARCH)  # set by the per-architecture files
  set(PONDREL_TARGET_ARCH x86_64)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${PONDREL_TARGET_ARCH})
set(_prefix ${PONDREL_TARGET_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${_prefix}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Tests run the Windows programs through Wine, by a wrapper that keeps the program's output out
# of ctest's pipe (see wine-run.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
