// container_index.h - the prefix index of the screen-data container.
//
// Built once at power-on from the member "SCREEN2.INF" when the container
// index switch is on: for each screen name, the first directory position of
// its three-letter group, so that member lookups start there.
#ifndef QV_BASE_CONTAINER_INDEX_H
#define QV_BASE_CONTAINER_INDEX_H

#include <cstddef>
#include <cstdint>

struct ContainerIndexRow {
  char name[10];                // upper-cased, at most 9 characters
  std::int16_t first_position;  // first entry of the name's three-letter group; 0 when none
};
static_assert(sizeof(ContainerIndexRow) == 12);

extern ContainerIndexRow* container_index;
extern std::int16_t container_index_count;  // 0: no index

// Characters of a name that make its group in the index.
constexpr std::size_t kContainerIndexGroup = 3;
// Equality of the groups of two names: their first three characters, or up
// to a NUL both have at the same place.
bool container_index_same_group(const char* a, const char* b);

// Builds the index: 0 built or switched off, 1 failed (index empty).
int call_aux_from_init();
// Power-on state: the index freed and switched off (the no-cache byte of
// the settings cleared).
void container_index_reset();

#endif
