# Dependencies from Debian's packages, and mruby from our own build
# (scripts/setup.sh builds it into the cache and passes QV_MRUBY_DIR).
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(yaml-cpp REQUIRED)
find_package(Threads REQUIRED)

include(${CMAKE_CURRENT_LIST_DIR}/mruby.cmake)
