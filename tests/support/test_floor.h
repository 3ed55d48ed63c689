// test_floor.h - the highest floor of the runtime a test program links, for
// the test sources built into programs of every floor (support/floor_resets.cpp,
// support/error_box_double.cpp). The build gives QV_TEST_FLOOR for each
// program (tests/CMakeLists.txt); without it, the whole runtime.
#ifndef QV_TESTS_SUPPORT_TEST_FLOOR_H
#define QV_TESTS_SUPPORT_TEST_FLOOR_H

#define QV_FLOOR_BASE 0
#define QV_FLOOR_DATAFUNC 1
#define QV_FLOOR_SCRIPT 2
#define QV_FLOOR_PARTS 3
#define QV_FLOOR_LOADERS 4
#define QV_FLOOR_EXECUTOR 5

#ifndef QV_TEST_FLOOR
#define QV_TEST_FLOOR QV_FLOOR_EXECUTOR
#endif

#endif
