#pragma once
// Receives the layer of every shape that has a "class" attribute while a
// document's layer tree is built, and may restyle it.

#include <string>

namespace plat {
class Layer;
}

namespace pose::svg {

class SVGStyleCatcher {
 public:
  virtual ~SVGStyleCatcher() = default;
  virtual void styleCatchLayer(plat::Layer& layer, const std::string& className) = 0;
};

}  // namespace pose::svg
