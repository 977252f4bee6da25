#pragma once
// Where the Flickr access-token pair lives between runs: two items of the
// secret store, named after the defaults keys "FlickrOAuthToken" and
// "FlickrOAuthTokenSecret", so the pair never sits in the plain defaults
// file. A pair an older version left in the defaults is moved into the
// secret store on the first read and removed from the defaults. Main thread.

#include <string>

namespace share {

struct VXFlickrTokenPair {
  std::string token;
  std::string secret;
  bool empty() const { return token.empty() || secret.empty(); }
};

class VXFlickrTokenStore {
 public:
  static constexpr const char* kTokenKey = "FlickrOAuthToken";
  static constexpr const char* kSecretKey = "FlickrOAuthTokenSecret";

  // The stored pair; both empty unless both parts are stored and non-empty.
  static VXFlickrTokenPair read();
  // Stores the pair when both parts are non-empty, else forgets both.
  static void store(const VXFlickrTokenPair& pair);
};

}  // namespace share
