/*
 * Runs the lookup inside a synchronous context-queue dispatch with the processing context current,
 * so the captured location is filled in before the function returns.
 */
#include "pix/filters/PixUniformLookup.h"

#include "pix/GLProgram.h"
#include "pix/PixContext.h"

namespace pix {

GLint uniformLocation(const std::shared_ptr<GLProgram>& program, const std::string& name) {
  GLint location = -1;
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    location = program->uniformIndex(name);
  });
  return location;
}

}  // namespace pix
