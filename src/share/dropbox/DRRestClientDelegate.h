#pragma once
// What a REST client reports. Every method is optional (does nothing unless
// overridden). Called on the client's run loop.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "share/dropbox/DRAccountInfo.h"
#include "share/dropbox/DRDeltaEntry.h"
#include "share/dropbox/DRMetadata.h"

namespace share::dropbox {

class DRRestClient;

class DRRestClientDelegate {
 public:
  virtual ~DRRestClientDelegate() = default;

  virtual void uploadProgress(DRRestClient&, float progress, const std::string& destPath, const std::string& srcPath) {
    (void)progress, (void)destPath, (void)srcPath;
  }
  virtual void uploadedFile(DRRestClient&, const std::string& destPath, const std::string& srcPath,
                            const DRMetadata& metadata) {
    (void)destPath, (void)srcPath, (void)metadata;
  }
  virtual void uploadFileFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }

  virtual void loadedMetadata(DRRestClient&, const DRMetadata& metadata) { (void)metadata; }
  virtual void metadataUnchangedAtPath(DRRestClient&, const std::string& path) { (void)path; }
  virtual void loadMetadataFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }

  virtual void loadedDeltaEntries(DRRestClient&, const std::vector<DRDeltaEntry>& entries, bool reset,
                                  const std::string& cursor, bool hasMore) {
    (void)entries, (void)reset, (void)cursor, (void)hasMore;
  }
  virtual void loadDeltaFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }

  virtual void loadedFile(DRRestClient&, const std::string& destPath, const std::string& contentType,
                          const std::optional<DRMetadata>& metadata) {
    (void)destPath, (void)contentType, (void)metadata;
  }
  virtual void loadProgress(DRRestClient&, float progress, const std::string& destPath) { (void)progress, (void)destPath; }
  virtual void loadFileFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }

  virtual void createdFolder(DRRestClient&, const DRMetadata& folder) { (void)folder; }
  virtual void createFolderFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }
  virtual void deletedPath(DRRestClient&, const std::string& path) { (void)path; }
  virtual void deletePathFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }
  virtual void movedPath(DRRestClient&, const std::string& from, const DRMetadata& to) { (void)from, (void)to; }
  virtual void movePathFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }
  virtual void copiedPath(DRRestClient&, const std::string& from, const DRMetadata& to) { (void)from, (void)to; }
  virtual void copyPathFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }

  virtual void loadedAccountInfo(DRRestClient&, const DRAccountInfo& info) { (void)info; }
  virtual void loadAccountInfoFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }

  virtual void loadedRevisions(DRRestClient&, const std::vector<DRMetadata>& revisions, const std::string& path) {
    (void)revisions, (void)path;
  }
  virtual void loadRevisionsFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }
  virtual void restoredFile(DRRestClient&, const DRMetadata& file) { (void)file; }
  virtual void restoreFileFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }
  virtual void loadedSearchResults(DRRestClient&, const std::optional<std::vector<DRMetadata>>& results,
                                   const std::string& path, const std::string& keyword) {
    (void)results, (void)path, (void)keyword;
  }
  virtual void searchFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }
  virtual void loadedSharableLink(DRRestClient&, const std::string& link, const std::string& path) {
    (void)link, (void)path;
  }
  virtual void loadSharableLinkFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }
};

}  // namespace share::dropbox
