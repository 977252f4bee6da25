// Stores report blocks for the upload queue's kill test, as a program of
// its own: a forked copy of the threaded test program could inherit a lock
// another thread held (the sanitizer's allocator's, say) and never run.
//
// usage: tally_block_writer FIRST COUNT SIZE
// Stores blocks FIRST .. FIRST + COUNT - 1 of SIZE bytes on the data root in
// VEXLO_HOME, writing one byte to stdout after each is stored, then waits to
// be killed.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "TallyCollector.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const int first = std::atoi(argv[1]), count = std::atoi(argv[2]);
  const size_t size = std::strtoul(argv[3], nullptr, 10);
  analytics::TallyGlobalVariableStorage::sharedInstance().setApiKey("TESTKEY");
  analytics::TallyNetworkUtil::setServerURL("");
  analytics::tallytest::TallyAgentQueue queue;
  queue.start();
  for (int n = first; n < first + count; ++n) {
    queue.send(analytics::tallytest::numberedBlock(n, size));
    const char one = 1;
    if (write(STDOUT_FILENO, &one, 1) != 1) return 1;
  }
  for (;;) pause();
}
