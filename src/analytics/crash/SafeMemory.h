#pragma once
// Reads of the own process's memory that survive bad addresses: the kernel
// copies the bytes (process_vm_readv), so an unmapped or protected address is
// an error code, never a fault. Safe in a signal handler.

#include <cstddef>
#include <cstdint>

namespace analytics::crash {

// 0; 3 when address + offset overflows; 8 for an unmapped address; 7 when
// the kernel refuses access; 1 for any other failure.
int safeRead(std::uintptr_t address, std::intptr_t offset, void* dest, std::size_t length);

// address + offset, false on overflow or underflow.
bool safeAddOffset(std::uintptr_t address, std::intptr_t offset, std::uintptr_t* result);

template <typename T>
int safeReadValue(std::uintptr_t address, std::intptr_t offset, T* value) {
  return safeRead(address, offset, value, sizeof(T));
}

}  // namespace analytics::crash
