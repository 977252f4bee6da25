/*
 * Saves the active unit and the bound texture's filters before forcing nearest, and restores them
 * on destruction.
 */
#include "platform/gl/ScopedNearestSampling.h"

namespace plat {

ScopedNearestSampling::ScopedNearestSampling(GLuint texture, bool active) {
  if (!active || texture == 0) return;
  texture_ = texture;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit_);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter_);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

ScopedNearestSampling::~ScopedNearestSampling() {
  if (texture_ == 0) return;
  // The draw may have changed the active unit or the binding, so the saved unit and texture are
  // bound again before the filters go back; both stay bound afterwards.
  glActiveTexture(static_cast<GLenum>(unit_));
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter_);
}

}  // namespace plat
