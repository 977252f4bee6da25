#pragma once
// What an analytics HTTP task tells its delegate, on the run loop the task
// was started in. Each message has a default that does nothing.

namespace analytics {

class TallyHttpAsyncTask;
class TallyHTTPResponse;

class TallyHttpAsyncTaskDelegate {
 public:
  virtual ~TallyHttpAsyncTaskDelegate() = default;
  // A 2xx answer.
  virtual void requestSuccessful(TallyHttpAsyncTask&, const TallyHTTPResponse&) {}
  // Any other status, a connection error, a declined challenge or an answer
  // too large to read.
  virtual void requestDidFail(TallyHttpAsyncTask&, const TallyHTTPResponse&) {}
  virtual void requestDidCancel(TallyHttpAsyncTask&, const TallyHTTPResponse&) {}
};

}  // namespace analytics
