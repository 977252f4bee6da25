/*
 * Builds one delta change either from the service's [path, entry] pair or from a dictionary
 * archive, and writes that archive back. A missing or non-dictionary entry slot leaves the change
 * without metadata, which marks a deletion.
 */
#include "share/dropbox/DRDeltaEntry.h"

namespace share::dropbox {

DRDeltaEntry::DRDeltaEntry(const plat::Array& pair) {
  if (!pair.empty() && pair[0].isString()) lowercasePath_ = pair[0].asString();
  // A null second element is not a dictionary, so metadata_ stays empty.
  if (pair.size() > 1 && pair[1].isDictionary()) metadata_ = DRMetadata(pair[1].asDictionary());
}

DRDeltaEntry DRDeltaEntry::decode(const plat::Dictionary& a) {
  DRDeltaEntry e;
  auto path = a.find("lowercasePath");
  if (path != a.end()) e.lowercasePath_ = path->second.asString();
  auto metadata = a.find("metadata");
  if (metadata != a.end() && metadata->second.isDictionary()) e.metadata_ = DRMetadata::decode(metadata->second.asDictionary());
  return e;
}

plat::Dictionary DRDeltaEntry::encode() const {
  plat::Dictionary a{{"lowercasePath", lowercasePath_}};
  if (metadata_) a["metadata"] = metadata_->encode();
  return a;
}

}  // namespace share::dropbox
