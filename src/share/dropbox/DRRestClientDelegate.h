/*
 * Declares the callbacks a DRRestClient drives. For each kind of request there is a success method
 * carrying its results and a FailedWithError method carrying only a plat::Error. Each method first
 * takes the reporting client by reference, so one delegate can serve several clients and tell them
 * apart. The default bodies only cast their parameters to void, which silences unused-parameter
 * warnings.
 */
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

// A declaration suffices because every method takes the client by reference and none calls into
// it.
class DRRestClient;

class DRRestClientDelegate {
 public:
  // Virtual so that a delegate deleted through a DRRestClientDelegate pointer runs its own
  // destructor.
  virtual ~DRRestClientDelegate() = default;

  // Progress names both the destination and the source path, so an override running several
  // uploads can match it to a file. The float is passed on as given, and no range is checked here.
  virtual void uploadProgress(DRRestClient&, float progress, const std::string& destPath, const std::string& srcPath) {
    (void)progress, (void)destPath, (void)srcPath;
  }
  virtual void uploadedFile(DRRestClient&, const std::string& destPath, const std::string& srcPath,
                            const DRMetadata& metadata) {
    (void)destPath, (void)srcPath, (void)metadata;
  }
  // Like every failure method, this carries no path, so an override that must know which request
  // failed has to keep that itself.
  virtual void uploadFileFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }

  virtual void loadedMetadata(DRRestClient&, const DRMetadata& metadata) { (void)metadata; }
  // Carries only the path, with no DRMetadata, unlike loadedMetadata.
  virtual void metadataUnchangedAtPath(DRRestClient&, const std::string& path) { (void)path; }
  virtual void loadMetadataFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }

  // The batch arrives together with its reset flag, cursor and hasMore, so an override sees one
  // page and its cursor in a single call.
  virtual void loadedDeltaEntries(DRRestClient&, const std::vector<DRDeltaEntry>& entries, bool reset,
                                  const std::string& cursor, bool hasMore) {
    (void)entries, (void)reset, (void)cursor, (void)hasMore;
  }
  virtual void loadDeltaFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }

  // metadata is a std::optional, so an override must handle a downloaded file reported without
  // DRMetadata. loadedThumbnail has the same shape.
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
  // The outer optional lets results be absent altogether, which is distinct from an empty vector.
  virtual void loadedSearchResults(DRRestClient&, const std::optional<std::vector<DRMetadata>>& results,
                                   const std::string& path, const std::string& keyword) {
    (void)results, (void)path, (void)keyword;
  }
  virtual void searchFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }
  virtual void loadedSharableLink(DRRestClient&, const std::string& link, const std::string& path) {
    (void)link, (void)path;
  }
  virtual void loadSharableLinkFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }

  virtual void loadedThumbnail(DRRestClient&, const std::string& destPath, const std::optional<DRMetadata>& metadata) {
    (void)destPath, (void)metadata;
  }
  virtual void loadThumbnailFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }

  // Chunked uploads are reported by uploadId rather than by destination: each chunk gives the new
  // offset and an optional expiry. The progress and commit callbacks take the same kind of id.
  virtual void uploadedFileChunk(DRRestClient&, const std::string& uploadId, int64_t newOffset,
                                 const std::string& fromPath, const std::optional<double>& expires) {
    (void)uploadId, (void)newOffset, (void)fromPath, (void)expires;
  }
  virtual void uploadFileChunkProgress(DRRestClient&, float progress, const std::string& uploadId, int64_t offset,
                                       const std::string& fromPath) {
    (void)progress, (void)uploadId, (void)offset, (void)fromPath;
  }
  virtual void uploadFileChunkFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }
  virtual void uploadedFileFromUploadId(DRRestClient&, const std::string& destPath, const std::string& uploadId,
                                        const DRMetadata& metadata) {
    (void)destPath, (void)uploadId, (void)metadata;
  }
  virtual void uploadFromUploadIdFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }

  virtual void createdCopyRef(DRRestClient&, const std::string& copyRef, const std::string& path) {
    (void)copyRef, (void)path;
  }
  virtual void createCopyRefFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }
  virtual void copiedRef(DRRestClient&, const std::string& copyRef, const DRMetadata& to) { (void)copyRef, (void)to; }
  virtual void copyFromRefFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }
  virtual void loadedStreamableURL(DRRestClient&, const std::string& url, const std::string& path) {
    (void)url, (void)path;
  }
  virtual void loadStreamableURLFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }

  // The token events carry nothing but the client.
  virtual void restClientLoadedRequestToken(DRRestClient&) {}
  virtual void loadRequestTokenFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }
  virtual void restClientLoadedAccessToken(DRRestClient&) {}
  virtual void loadAccessTokenFailedWithError(DRRestClient&, const plat::Error& error) { (void)error; }
};

}  // namespace share::dropbox
