#pragma once
// The registered photo services, in the order they were added (the order
// of their start-ups), and the dispatch of a callback URL to the one whose
// prefix begins it. One service per target and per prefix: a second is a
// programming error. Main thread.

#include <memory>
#include <string>
#include <vector>

namespace share {

class PhotoService;

class PhotoServiceRegistry {
 public:
  void add(std::shared_ptr<PhotoService> service);
  const std::vector<std::shared_ptr<PhotoService>>& services() const { return services_; }
  // The service taking `url`; null when none does.
  PhotoService* serviceForURL(const std::string& url) const;

 private:
  std::vector<std::shared_ptr<PhotoService>> services_;
};

}  // namespace share
