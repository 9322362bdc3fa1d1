// Growth that runs out of memory gracefully: the program has no exceptions,
// so a container that can't grow would end the process. Before a container
// of the parse or the edit grows, the allocator is asked for the same room
// first; it answers instead of ending the process, and the caller fails.
#ifndef MARLUN_HOSTED_REGISTRY_MEMORY_H
#define MARLUN_HOSTED_REGISTRY_MEMORY_H

#include <stddef.h>
#include <stdlib.h>
#include <sys/mman.h>

// Whether the allocator gives bytes now (one call uses the registry at a
// time, so the room is there when the container then takes it). Large room
// is asked of the system directly: a large block taken from the allocator
// and given back would raise its threshold for mapping blocks of their own,
// and later blocks would stay resident in its heap after they are freed.
inline bool AllocatorCanGive(size_t bytes) {
  constexpr size_t kLargeBytes = size_t{64} << 10;
  if (bytes >= kLargeBytes) {
    void* room = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) return false;
    munmap(room, bytes);
    return true;
  }
  void* room = malloc(bytes != 0 ? bytes : 1);
  if (room == nullptr) return false;
  free(room);
  return true;
}

// Makes room in container for at least count elements; false, with the
// container as it was, when the memory is not there.
template <typename Container>
bool ReserveFallibly(Container* container, size_t count) {
  if (count <= container->capacity()) return true;
  if (count > container->max_size()) return false;
  if (!AllocatorCanGive(count * sizeof(typename Container::value_type))) return false;
  container->reserve(count);
  return true;
}

// Room for extra more elements, growing by doubling as the container would.
template <typename Container>
bool RoomForMore(Container* container, size_t extra = 1) {
  const size_t need = container->size() + extra;
  if (need <= container->capacity()) return true;
  const size_t doubled = container->capacity() * 2;
  return ReserveFallibly(container, need > doubled ? need : doubled);
}

#endif
