# Compiler cache. When ZV_CCACHE_DIR names a folder and ccache is installed, every compile goes
# through ccache with that folder as its cache (the scripts pass the folder that the set-up
# command made outside the checkout). Paths inside the checkout are hashed relative to its top,
# and the build folder's own path not at all, so a clean clone in another folder hits the
# entries an earlier clone made. Without the folder the build runs without a cache.
set(ZV_CCACHE_DIR "" CACHE PATH "ccache folder for all compiles (empty: no compiler cache)")
unset(CMAKE_C_COMPILER_LAUNCHER)
unset(CMAKE_CXX_COMPILER_LAUNCHER)
if(ZV_CCACHE_DIR)
  find_program(ZV_CCACHE_PROGRAM ccache)
  if(ZV_CCACHE_PROGRAM)
    get_filename_component(zv_checkout_top "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
    set(zv_launcher env CCACHE_DIR=${ZV_CCACHE_DIR} CCACHE_BASEDIR=${zv_checkout_top}
        CCACHE_NOHASHDIR=true ${ZV_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${zv_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${zv_launcher})
  else()
    message(STATUS "ZV_CCACHE_DIR is set but ccache is not installed: building without a cache")
  endif()
endif()
