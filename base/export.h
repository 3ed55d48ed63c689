// export.h - marks the runtime's exported names.
//
// The runtime is built with hidden visibility; the words and tables that the
// application's other tasks and the task host reach by name are declared
// extern "C" with QV_EXPORT.
#ifndef QV_BASE_EXPORT_H
#define QV_BASE_EXPORT_H

#define QV_EXPORT __attribute__((visibility("default")))

#endif
