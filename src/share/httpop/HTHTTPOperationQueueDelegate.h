#pragma once
// What an HTTP operation queue tells its delegate about a batch, on the
// queue's progress thread; the queue waits for each call.

namespace httpop {

class HTHTTPOperationQueue;

class HTHTTPOperationQueueDelegate {
 public:
  virtual ~HTHTTPOperationQueueDelegate() = default;
  virtual void httpOperationQueueWillStart(HTHTTPOperationQueue&) {}
  virtual void httpOperationQueueWillFinish(HTHTTPOperationQueue&) {}
  virtual void httpOperationQueueDidStart(HTHTTPOperationQueue&) {}
  virtual void httpOperationQueueDidUpload(HTHTTPOperationQueue&) {}
  virtual void httpOperationQueueDidDownload(HTHTTPOperationQueue&) {}
  virtual void httpOperationQueueDidMakeProgress(HTHTTPOperationQueue&) {}
  virtual void httpOperationQueueDidFinish(HTHTTPOperationQueue&) {}
};

}  // namespace httpop
