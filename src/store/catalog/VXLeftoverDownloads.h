#pragma once
// Clears what the downloads of a run that was killed left under the data
// root: pack archives ("<folder>.<uuid>.download.zip") and the catalogue
// archives in the store folder, and the request library's partial bodies
// (named as net::isPartialDownloadName says) in tmp/. A pack archive may be a whole
// archive of 272 MB; nothing else would ever remove it.
//
// Only files last changed before this program started are removed: one
// program runs per data root, so such a file belongs to a run that has
// ended, while every download of this run, running or about to be unpacked,
// wrote its file after the start. Nothing else in tmp/ (upload bodies,
// photo copies, sockets, folders of other components) is touched. Call when
// the store starts; on the unpack queue.

#include <string>

namespace store {

void sweepLeftoverDownloads(const std::string& storeFolder, const std::string& temporaryFolder);

}  // namespace store
