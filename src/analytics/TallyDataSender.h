#pragma once
// The agent's upload queue: every report is stored as a block first, then
// posted to the collector's report address; the collector's 2xx deletes it.
// Blocks left over go out again at start-up, after any acknowledged upload
// and when the network comes back; at most 50 are kept per data key.
//
// Runs on the agent queue (construction, sending, completion); task
// outcomes arrive on the main loop and are moved there. Nothing is sent
// while no report address is set, or to an address that is not https: the
// blocks stay stored.

#include <memory>
#include <optional>
#include <string>

#include "analytics/TallyDataSenderBase.h"
#include "analytics/TallyProtocolData.h"

namespace analytics {

class TallyDataSenderIndex;

class TallyDataSender final : public TallyDataSenderBase {
 public:
  // Makes the single instance on the agent queue, once; later calls do nothing.
  static void setupInstanceWithQueue(plat::SerialQueue& queue);
  static std::shared_ptr<TallyDataSender> instance();
  // Releases it, cancelling what runs; not from the agent queue.
  static void cleanup();

  // "Data_<hash of the API key>_<agent version>"; none without a key.
  static std::optional<std::string> dataKey();

  explicit TallyDataSender(plat::SerialQueue& queue);
  ~TallyDataSender() override;

  // Drops other keys' blocks and resends the current key's.
  void setup();
  // Stores the report as a block and sends it when the window is open; true
  // once the block is stored, which is when the caller may forget the report.
  bool sendSessionsData(const Bytes& report);
  // The block identifier, or none when nothing could be stored.
  std::optional<std::string> storeData(const Bytes& report);
  void sendData(const Bytes& report, const std::string& identifier);
  void removeStoredDataWithIdentifier(const std::string& identifier);
  bool everSentReportSuccessfully() const;
  const TallyDataSenderIndex& dataIndex() const { return *dataIndex_; }

  void retransmitNotSentBlocks() override;
  void didCompleteAllTasks() override;

  void requestSuccessful(TallyHttpAsyncTask& task, const TallyHTTPResponse& response) override;
  void requestDidFail(TallyHttpAsyncTask& task, const TallyHTTPResponse& response) override;
  void requestDidCancel(TallyHttpAsyncTask& task, const TallyHTTPResponse& response) override;

 private:
  void requestSuccessComplete(const TallyHttpAsyncTask& task, int status);

  std::unique_ptr<TallyDataSenderIndex> dataIndex_;
};

}  // namespace analytics
