#include "pix/filters/PixNineTapKernel.h"

namespace pix {

std::string nineTapKernelSum(const std::function<std::string(int)>& fetch) {
  static const char* const weights[9] = {"0.05", "0.09", "0.12", "0.15", "0.18", "0.15", "0.12", "0.09", "0.05"};
  std::string sum;
  for (int i = 0; i < 9; ++i) sum += std::string(i ? " + " : "") + fetch(i) + " * " + weights[i];
  return sum;
}

}  // namespace pix
