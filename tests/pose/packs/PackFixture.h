#pragma once
// Builds pack documents, a private bundle with a "Pack" list and store
// folders for the pack tests.

#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "platform/store/Bundle.h"
#include "support/TestEnvironment.h"

namespace packtest {

// A card element: empty strings leave the part out.
std::string card(const std::string& psId, const std::string& pgp, const std::string& img = "",
                 const std::string& extra = "");
std::string document(const std::string& body);

// A private bundle (its own resources folder) installed as the main bundle
// while it lives.
class ScopedBundle {
 public:
  explicit ScopedBundle(const plat::Array& packs);
  ~ScopedBundle();
  std::string write(const std::string& name, const std::string& bytes) const;

 private:
  vxtest::TempDir dir_;
  std::shared_ptr<plat::Bundle> previous_;
};

// Writes a downloaded pack: its document in the catalogue folder and a pack
// folder holding `entries` files.
void writeDownloadedPack(const std::string& pack, const std::string& xml, int entries);
plat::Dictionary record(const std::string& pack, const std::string& productId);

}  // namespace packtest
