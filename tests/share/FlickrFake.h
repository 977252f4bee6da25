#pragma once
// A small Flickr on 127.0.0.1 for the share road and sign-in tests: the two
// OAuth token steps (fixed tokens "REQ1"/"REQSEC1", then "ACC2"/"ACCSEC2"
// for the verifier "VER5"), REST calls and the upload, whose replies a test
// may replace; every request is recorded. `settings()` points the Flickr
// settings of a data root at it.

#include <string>
#include <utility>
#include <vector>

#include "support/net/LoopbackHttpServer.h"

namespace sharetest {

class FlickrFake {
 public:
  FlickrFake() {
    server.setFallback([this](const vxtest::LoopbackRequest& r) { return answer(r); });
  }

  std::vector<std::pair<std::string, std::string>> settings() const {
    const std::string host = server.url("");
    return {{"FlickrApiHost", host},       {"FlickrWebHost", host},   {"FlickrServiceHost", host},
            {"FlickrStaticPhotoHost", host}, {"FlickrApiKey", "key1"}, {"FlickrSharedSecret", "sec"}};
  }

  // The recorded requests whose path is `path`.
  std::vector<vxtest::LoopbackRequest> requestsTo(const std::string& path) const {
    std::vector<vxtest::LoopbackRequest> out;
    for (auto& r : server.requests())
      if (r.path() == path) out.push_back(r);
    return out;
  }
  // Whether a REST call of `method` arrived (by query or by form body).
  bool called(const std::string& method) const {
    for (auto& r : requestsTo("/services/rest/"))
      if (r.target.find("method=" + method) != std::string::npos ||
          r.body.find("method=" + method) != std::string::npos)
        return true;
    return false;
  }

  vxtest::LoopbackResponse answer(const vxtest::LoopbackRequest& r) {
    const std::string path = r.path();
    if (path == "/services/oauth/request_token")
      return vxtest::LoopbackResponse::text("oauth_callback_confirmed=true&oauth_token=REQ1&oauth_token_secret=REQSEC1");
    if (path == "/services/oauth/access_token") {
      if (r.target.find("oauth_verifier=VER5") == std::string::npos ||
          r.target.find("oauth_token=REQ1") == std::string::npos)
        return vxtest::LoopbackResponse::text("oauth_problem=token_rejected", 401);
      return vxtest::LoopbackResponse::text(
          "fullname=Jane%20Doe&oauth_token=ACC2&oauth_token_secret=ACCSEC2&user_nsid=12%40N00&username=jane");
    }
    if (path == "/services/upload/") return uploadReply;
    if (path == "/services/rest/") return restReply;
    return vxtest::LoopbackResponse::text("not found", 404);
  }

  vxtest::LoopbackResponse uploadReply =
      vxtest::LoopbackResponse::text("<rsp stat=\"ok\">\n<photoid>4242</photoid>\n</rsp>");
  vxtest::LoopbackResponse restReply = vxtest::LoopbackResponse::text("<rsp stat=\"ok\"></rsp>");
  // Last, so it stops answering before the replies above go.
  vxtest::LoopbackHttpServer server;
};

}  // namespace sharetest
