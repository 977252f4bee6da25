/*
 * Groups a low-pass filter and a two-input comparison. Each frame goes both into the low-pass
 * filter and straight into the comparison, and the low-pass output feeds the comparison's input 1.
 * The comparison's output feeds an average-colour stage outside the group's terminal filter. That
 * stage's callback turns the averages into a centroid and a moving share for the user's block.
 */
#include "pix/filters/PixMotionDetector.h"

#include "pix/PixTwoInputFilter.h"
#include "pix/filters/PixAverageColor.h"
#include "pix/filters/PixLowPassFilter.h"

namespace pix {

namespace {
// Moving pixels write (x, y, 1, 1) and still ones write zero. Averaging therefore gives alpha as
// the moving share, and red and green as the x and y sums scaled by that share.
const char* const kMotionComparisonFragmentShader = R"(varying highp vec2 textureCoordinate;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
void main() {
  lowp vec3 currentImageColor = texture2D(inputImageTexture, textureCoordinate).rgb;
  lowp vec3 lowPassImageColor = texture2D(inputImageTexture2, textureCoordinate2).rgb;
  mediump float colorDistance = distance(currentImageColor, lowPassImageColor);
  lowp float movementThreshold = step(0.2, colorDistance);
  gl_FragColor = movementThreshold * vec4(textureCoordinate2.x, textureCoordinate2.y, 1.0, 1.0);
}
)";
}  // namespace

PixMotionDetector::PixMotionDetector()
    : lowPassFilter_(std::make_shared<PixLowPassFilter>()),
      frameComparisonFilter_(std::make_shared<PixTwoInputFilter>(kMotionComparisonFragmentShader)),
      averageColor_(std::make_shared<PixAverageColor>()) {
  addFilter(lowPassFilter_);
  addFilter(frameComparisonFilter_);
  lowPassFilter_->addTarget(frameComparisonFilter_, 1);
  // The group owns the stage and clears the block before it goes.
  averageColor_->setColorAverageProcessingFinishedBlock(
      [this](float red, float green, float, float alpha, const plat::MediaTime& time) {
        // With no block set, the average is dropped.
        if (!motionDetectionBlock_) return;
        // Nothing moved: no centroid to divide out.
        const PixPoint centroid = alpha > 0.0f ? PixPoint{red / alpha, green / alpha} : PixPoint{0.0f, 0.0f};
        motionDetectionBlock_(centroid, alpha, time);
      });
  frameComparisonFilter_->addTarget(averageColor_);
  setInitialFilters({lowPassFilter_, frameComparisonFilter_});
  setTerminalFilter(frameComparisonFilter_);
  setLowPassFilterStrength(0.5f);
}

// The callback captures this, so it is cleared here to keep the stage from calling into a
// destroyed group.
PixMotionDetector::~PixMotionDetector() { averageColor_->setColorAverageProcessingFinishedBlock(nullptr); }

float PixMotionDetector::lowPassFilterStrength() const { return lowPassFilter_->filterStrength(); }

void PixMotionDetector::setLowPassFilterStrength(float value) { lowPassFilter_->setFilterStrength(value); }

}  // namespace pix
