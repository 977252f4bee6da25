#pragma once
// The images loaded in the process, for the crash path. Linux tells no one
// when the loader adds or removes an image, so the list is brought up to date
// from the loader's own list (dl_iterate_phdr) by `refresh`, which the
// reporter calls when it is enabled and before each live report. Readers (the
// crash writer) hold the reader count and never take a lock.

#include <cstdint>

#include "analytics/crash/AsyncList.h"

namespace analytics::crash {

class ElfImage;

class ImageList {
 public:
  using Node = AsyncList<ElfImage*>::Node;

  ImageList() = default;
  ~ImageList();
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;

  // The list of the process, made on first use and kept for its life.
  static ImageList& shared();

  // Adds the images loaded since the last refresh and removes those gone.
  // Not for the crash path.
  void refresh();
  // Adds one image read from its program headers; dropped when unreadable.
  void append(const char* name, std::uintptr_t slide, const void* programHeaders, int count);
  // Removes the image whose header lies at `headerAddress`.
  void remove(std::uintptr_t headerAddress);

  void setReading(bool reading) { list_.setReading(reading); }
  Node* next(Node* node) const { return list_.next(node); }
  // The first image whose code contains `address`; hold the reader count.
  const ElfImage* imageForAddress(std::uintptr_t address) const;

 private:
  AsyncList<ElfImage*> list_;
};

}  // namespace analytics::crash
