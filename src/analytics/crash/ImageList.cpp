/*
 * Keeps the process's list of loaded ELF images, which crash-time readers walk under the reader
 * count without locking. refresh copies the loader's list under a mutex, removes the records whose
 * header address is no longer present and appends the new ones, each read by ElfImage::init.
 * Records are matched only by header address.
 */
#include "analytics/crash/ImageList.h"

#include <link.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <string>
#include <vector>

#include "analytics/crash/CrashLogError.h"
#include "analytics/crash/ElfImage.h"

namespace analytics::crash {

namespace {

// The loader's info is copied out because it is only valid inside the dl_iterate_phdr callback.
struct Loaded {
  std::string name;
  std::uintptr_t slide;
  std::vector<ElfW(Phdr)> headers;
};

std::string executablePath() {
  char buf[PATH_MAX];
  // readlink does not terminate the buffer, so the returned length builds the string. A failure
  // gives no name, and refresh then skips the main program.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// Uses the same rule as ElfImage::init (first loadable segment at offset 0), so results compare
// equal to headerAddress(); 0 when there is none.
std::uintptr_t headerOf(std::uintptr_t slide, const std::vector<ElfW(Phdr)>& headers) {
  for (const auto& h : headers)
    if (h.p_type == PT_LOAD && h.p_offset == 0) return slide + h.p_vaddr;
  return 0;
}

}  // namespace

// Records removed earlier were never deleted and are not reached here.
ImageList::~ImageList() {
  for (Node* n = list_.next(nullptr); n; n = list_.next(n)) delete n->value;
}

ImageList& ImageList::shared() {
  // Made once and never deleted, so its destructor does not run.
  static ImageList* list = [] {
    auto* l = new ImageList;  // read at crash time until the very end
    l->refresh();
    return l;
  }();
  return *list;
}

void ImageList::append(const char* name, std::uintptr_t slide, const void* programHeaders, int count) {
  auto* image = new ElfImage;
  // An image init rejects is deleted and never listed.
  if (image->init(name, slide, programHeaders, count) != kCrashOk) {
    delete image;
    return;
  }
  list_.append(image);
}

void ImageList::remove(std::uintptr_t headerAddress) {
  ElfImage* gone = nullptr;
  list_.removeFirst([&](ElfImage* image) {
    if (image->headerAddress() != headerAddress) return false;
    gone = image;
    return true;
  });
  // The record itself is kept: a reader may still hold it. Images are
  // rarely unloaded, so the leak is small.
  (void)gone;
}

void ImageList::refresh() {
  static std::mutex mutex;  // one refresh at a time
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<Loaded> loaded;
  // Returning 0 keeps the iteration going over every loaded object.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* out = static_cast<std::vector<Loaded>*>(data);
        Loaded l;
        l.name = info->dlpi_name ? info->dlpi_name : "";
        l.slide = info->dlpi_addr;
        l.headers.assign(info->dlpi_phdr, info->dlpi_phdr + info->dlpi_phnum);
        out->push_back(std::move(l));
        return 0;
      },
      &loaded);
  // The main program comes first with an empty name.
  if (!loaded.empty() && loaded.front().name.empty()) loaded.front().name = executablePath();
  std::vector<std::uintptr_t> present;
  for (const Loaded& l : loaded) present.push_back(headerOf(l.slide, l.headers));
  // Remove the images that are gone.
  std::vector<std::uintptr_t> known;
  // The known header addresses are taken while holding the reader count, like any other reader.
  list_.setReading(true);
  for (Node* n = list_.next(nullptr); n; n = list_.next(n)) known.push_back(n->value->headerAddress());
  list_.setReading(false);
  for (std::uintptr_t h : known) {
    bool still = false;
    for (std::uintptr_t p : present) still = still || p == h;
    if (!still) remove(h);
  }
  for (const Loaded& l : loaded) {
    const std::uintptr_t h = headerOf(l.slide, l.headers);
    bool have = false;
    for (std::uintptr_t k : known) have = have || k == h;
    // New images without an offset-0 segment or without a name are skipped.
    if (!have && h != 0 && !l.name.empty())
      append(l.name.c_str(), l.slide, l.headers.data(), static_cast<int>(l.headers.size()));
  }
}

// Walks without a lock; the caller holds the reader count.
const ElfImage* ImageList::imageForAddress(std::uintptr_t address) const {
  for (Node* n = list_.next(nullptr); n; n = list_.next(n))
    if (n->value->contains(address)) return n->value;
  return nullptr;
}

}  // namespace analytics::crash
