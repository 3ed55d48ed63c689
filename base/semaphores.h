// semaphores.h - the numbers of the runtime's semaphores.
//
// The power-on sequence makes 251, 253, 254 and (when a start-up script is
// named) 255 with an initial count of 1; they live for ever. 128 guards the
// shared LinkList and is made by the application's other tasks, never by the
// runtime.
#ifndef QV_BASE_SEMAPHORES_H
#define QV_BASE_SEMAPHORES_H

constexpr int kLinkListSemaphore = 128;    // the shared LinkList
constexpr int kAsyncQueueSemaphore = 251;  // the asynchronous script request queue
constexpr int kPropChangeSemaphore = 253;  // the property-change queue
constexpr int kToolCacheSemaphore = 254;   // the tool cache
constexpr int kHandlerSemaphore = 255;     // the script handler pool

#endif
