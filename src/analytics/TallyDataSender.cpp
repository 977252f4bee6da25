// The upload queue. A block is written before its index entry and its file
// deleted before its index entry is removed, so a process killed between
// the two steps leaves either a file the next start takes back (sent once)
// or an entry without a file (dropped), never a report sent twice or lost.
#include "analytics/TallyDataSender.h"

#include <mutex>
#include <set>

#include "analytics/TallyDataSenderBlockInfo.h"
#include "analytics/TallyDataSenderIndex.h"
#include "analytics/TallyGlobalVariableStorage.h"
#include "analytics/TallyHTTPResponse.h"
#include "analytics/TallyHttpAsyncTask.h"
#include "analytics/TallyNetworkUtil.h"
#include "analytics/TallyReport.h"
#include "analytics/TallyUtil.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SerialQueue.h"
#include "platform/net/Url.h"
#include "platform/net/UrlReplyCollector.h"

namespace analytics {

namespace {

std::mutex gSenderMutex;
// Never destroyed by the exit handlers: a sender's teardown ends its
// background task on the application, which may be gone by then. The
// program's shutdown order releases it (`cleanup`) while all is there.
std::shared_ptr<TallyDataSender>& gSender = *new std::shared_ptr<TallyDataSender>();

// The address reports may go to: the configured one, when it is https.
std::optional<std::string> sendableReportAddress() {
  std::string address = TallyNetworkUtil::serverURL();
  if (address.empty()) {
    TallyUtil::log(3, "Tally: no report address set; blocks stay stored");
    return std::nullopt;
  }
  auto url = plat::Url::parse(address);
  if (!url || !url->isSecure()) {
    TallyUtil::log(2, "Tally: the report address is not an https address; blocks stay stored");
    return std::nullopt;
  }
  return address;
}

}  // namespace

void TallyDataSender::setupInstanceWithQueue(plat::SerialQueue& queue) {
  std::lock_guard<std::mutex> lock(gSenderMutex);
  if (gSender) return;
  gSender = std::make_shared<TallyDataSender>(queue);
  gSender->initialize();
  gSender->setup();
}

std::shared_ptr<TallyDataSender> TallyDataSender::instance() {
  std::lock_guard<std::mutex> lock(gSenderMutex);
  return gSender;
}

void TallyDataSender::cleanup() {
  std::shared_ptr<TallyDataSender> sender;
  {
    std::lock_guard<std::mutex> lock(gSenderMutex);
    sender = std::move(gSender);
  }
}

std::optional<std::string> TallyDataSender::dataKey() {
  auto key = TallyGlobalVariableStorage::sharedInstance().apiKey();
  if (!key || key->empty()) return std::nullopt;
  return plat::format("Data_%lu_%d", static_cast<unsigned long>(TallyUtil::stringHash(*key)),
                      int(TallyReportHeader::kAgentVersion));
}

TallyDataSender::TallyDataSender(plat::SerialQueue& queue)
    : TallyDataSenderBase(queue), dataIndex_(TallyDataSenderIndex::instantiatedIndex(dataKey().value_or(""))) {}

TallyDataSender::~TallyDataSender() = default;

void TallyDataSender::setup() {
  dataIndex_->setupForCurrentDataKey(dataKey().value_or(""));
  retransmitNotSentBlocks();
}

bool TallyDataSender::sendSessionsData(const Bytes& report) {
  std::optional<std::string> identifier;
  try {
    identifier = storeData(report);
    if (identifier && hasOngoingTasksWindow()) sendData(report, *identifier);
    // Nothing in flight (no address, or every upload ended already): the
    // trim that follows the last upload happens now, so blocks never pile
    // up past the limit on a machine that sends nothing.
    if (runningTasks_.empty()) didCompleteAllTasks();
  } catch (...) {
    TallyUtil::handleException(std::current_exception());
  }
  return identifier.has_value();
}

std::optional<std::string> TallyDataSender::storeData(const Bytes& report) {
  auto key = dataKey();
  if (!key) return std::nullopt;
  auto block = TallyDataSenderBlockInfo::create(report, plat::Date{plat::RunLoop::main().clock().wallNow()});
  if (!block) return std::nullopt;
  std::string identifier = block->identifier();
  dataIndex_->addBlockInfo(std::move(block), *key);
  return identifier;
}

void TallyDataSender::sendData(const Bytes& report, const std::string& identifier) {
  if (report.empty()) {
    TallyUtil::log(3, "TallyDataSender: attempt to send zero size data");
    return;
  }
  auto address = sendableReportAddress();
  if (!address) return;
  std::weak_ptr<TallyHttpAsyncTaskDelegate> delegate = std::static_pointer_cast<TallyDataSender>(shared_from_this());
  auto task = TallyHttpAsyncTask::sendMethod("POST", *address, std::string(report.begin(), report.end()),
                                             {{"content-type", "application/octet-stream"}}, delegate, false);
  if (!task) return;
  task->setTag(identifier);
  registerNewTask(task);
  plat::RunLoop::main().post([task] { task->startInRunLoop(plat::RunLoop::main()); });
}

void TallyDataSender::removeStoredDataWithIdentifier(const std::string& identifier) {
  auto key = dataKey();
  if (!key) return;
  for (const auto& block : dataIndex_->notSentBlocksForDataKey(*key)) {
    if (block->identifier() != identifier) continue;
    block->deletePersistentData();
    dataIndex_->removeBlockInfoWithIdentifier(identifier, *key);
    return;
  }
}

bool TallyDataSender::everSentReportSuccessfully() const { return dataIndex_->sentReportSuccessfully(); }

void TallyDataSender::retransmitNotSentBlocks() {
  if (!hasOngoingTasksWindow()) return;
  auto key = dataKey();
  if (!key || !sendableReportAddress()) return;
  std::set<std::string> running;
  for (const auto& task : runningTasks_)
    if (std::string tag = task->tag(); !tag.empty()) running.insert(tag);
  for (const auto& block : dataIndex_->notSentBlocksForDataKey(*key)) {
    if (running.count(block->identifier())) continue;
    if (!hasOngoingTasksWindow()) break;
    try {
      auto data = block->data();
      if (!data || data->empty()) {
        // The file is gone (or empty): its entry would be read in vain on
        // every trigger until trimmed.
        TallyUtil::log(2, "TallyDataSender: %@ has no data; dropped from the index", block->description());
        dataIndex_->removeBlockInfoWithIdentifier(block->identifier(), *key);
        continue;
      }
      sendData(*data, block->identifier());
    } catch (...) {
      TallyUtil::handleException(std::current_exception());
    }
  }
}

void TallyDataSender::didCompleteAllTasks() {
  if (auto key = dataKey()) dataIndex_->discardOutdatedBlocksForDataKey(*key);
}

void TallyDataSender::requestSuccessful(TallyHttpAsyncTask& task, const TallyHTTPResponse& response) {
  int status = response.statusCode();
  auto held = task.shared_from_this();
  schedule([held, status](TallyDataSenderBase& self) {
    static_cast<TallyDataSender&>(self).requestSuccessComplete(*held, status);
  });
}

void TallyDataSender::requestDidFail(TallyHttpAsyncTask& task, const TallyHTTPResponse& response) {
  TallyUtil::log(2, "TallySession: Could not connect to server: %@",
                 plat::UrlReplyCollector::excerpt(response.error() ? response.error()->localizedDescription()
                                                                   : response.description()));
  auto held = task.shared_from_this();
  schedule([held](TallyDataSenderBase& self) { self.unregisterTask(*held, false); });
}

void TallyDataSender::requestDidCancel(TallyHttpAsyncTask& task, const TallyHTTPResponse&) {
  auto held = task.shared_from_this();
  schedule([held](TallyDataSenderBase& self) { self.unregisterTask(*held, false); });
}

void TallyDataSender::requestSuccessComplete(const TallyHttpAsyncTask& task, int status) {
  std::string identifier = task.tag();
  TallyUtil::log(2, "TallySession: async http response code: %d, id [%@]", status, identifier);
  if (!dataIndex_->sentReportSuccessfully()) {
    dataIndex_->setSentReportSuccessfully(true);
    dataIndex_->saveState();
  }
  removeStoredDataWithIdentifier(identifier);
  unregisterTask(task, true);
}

}  // namespace analytics
