#include "pix/filters/PixFilterRegistry.h"

#include "pix/PixColorMatrixFilter.h"
#include "pix/PixGrayscaleFilter.h"
#include "pix/PixSepiaFilter.h"
#include "pix/filters/Pix3x3ConvolutionFilter.h"
#include "pix/filters/PixAdaptiveThresholdFilter.h"
#include "pix/filters/PixAlphaBlendFilter.h"
#include "pix/filters/PixAverageColor.h"
#include "pix/filters/PixAverageLuminanceThresholdFilter.h"
#include "pix/filters/PixBilateralFilter.h"
#include "pix/filters/PixBoxBlurFilter.h"
#include "pix/filters/PixBrightnessFilter.h"
#include "pix/filters/PixBuffer.h"
#include "pix/filters/PixCGAColorspaceFilter.h"
#include "pix/filters/PixCannyEdgeDetectionFilter.h"
#include "pix/filters/PixChromaKeyFilter.h"
#include "pix/filters/PixClosingFilter.h"
#include "pix/filters/PixColorInvertFilter.h"
#include "pix/filters/PixColorPackingFilter.h"
#include "pix/filters/PixContrastFilter.h"
#include "pix/filters/PixDifferenceBlendFilter.h"
#include "pix/filters/PixDilationFilter.h"
#include "pix/filters/PixDirectionalNonMaximumSuppressionFilter.h"
#include "pix/filters/PixDirectionalSobelEdgeDetectionFilter.h"
#include "pix/filters/PixDissolveBlendFilter.h"
#include "pix/filters/PixEmbossFilter.h"
#include "pix/filters/PixErosionFilter.h"
#include "pix/filters/PixExposureFilter.h"
#include "pix/filters/PixFalseColorFilter.h"
#include "pix/filters/PixGammaFilter.h"
#include "pix/filters/PixGaussianBlurFilter.h"
#include "pix/filters/PixGaussianBlurPositionFilter.h"
#include "pix/filters/PixGaussianSelectiveBlurFilter.h"
#include "pix/filters/PixHSBFilter.h"
#include "pix/filters/PixHarrisCornerDetectionFilter.h"
#include "pix/filters/PixHazeFilter.h"
#include "pix/filters/PixHighPassFilter.h"
#include "pix/filters/PixHighlightShadowFilter.h"
#include "pix/filters/PixHistogramFilter.h"
#include "pix/filters/PixHistogramGenerator.h"
#include "pix/filters/PixHoughTransformLineDetector.h"
#include "pix/filters/PixHueFilter.h"
#include "pix/filters/PixLanczosResamplingFilter.h"
#include "pix/filters/PixLaplacianFilter.h"
#include "pix/filters/PixLevelsFilter.h"
#include "pix/filters/PixLocalBinaryPatternFilter.h"
#include "pix/filters/PixLookupFilter.h"
#include "pix/filters/PixLowPassFilter.h"
#include "pix/filters/PixLuminanceRangeFilter.h"
#include "pix/filters/PixLuminanceThresholdFilter.h"
#include "pix/filters/PixLuminosity.h"
#include "pix/filters/PixMedianFilter.h"
#include "pix/filters/PixMonochromeFilter.h"
#include "pix/filters/PixMotionBlurFilter.h"
#include "pix/filters/PixMotionDetector.h"
#include "pix/filters/PixNobleCornerDetectionFilter.h"
#include "pix/filters/PixNonMaximumSuppressionFilter.h"
#include "pix/filters/PixOpacityFilter.h"
#include "pix/filters/PixOpeningFilter.h"
#include "pix/filters/PixParallelCoordinateLineTransformFilter.h"
#include "pix/filters/PixPosterizeFilter.h"
#include "pix/filters/PixPrewittEdgeDetectionFilter.h"
#include "pix/filters/PixRGBClosingFilter.h"
#include "pix/filters/PixRGBDilationFilter.h"
#include "pix/filters/PixRGBErosionFilter.h"
#include "pix/filters/PixRGBFilter.h"
#include "pix/filters/PixRGBOpeningFilter.h"
#include "pix/filters/PixSaturationFilter.h"
#include "pix/filters/PixSharpenFilter.h"
#include "pix/filters/PixShiTomasiFeatureDetectionFilter.h"
#include "pix/filters/PixSingleComponentGaussianBlurFilter.h"
#include "pix/filters/PixSobelEdgeDetectionFilter.h"
#include "pix/filters/PixSoftEleganceFilter.h"
#include "pix/filters/PixTessalineFilter.h"
#include "pix/filters/PixThresholdEdgeDetectionFilter.h"
#include "pix/filters/PixThresholdedNonMaximumSuppressionFilter.h"
#include "pix/filters/PixTiltShiftFilter.h"
#include "pix/filters/PixToneCurveFilter.h"
#include "pix/filters/PixUnsharpMaskFilter.h"
#include "pix/filters/PixVelmoraFilter.h"
#include "pix/filters/PixWeakPixelInclusionFilter.h"
#include "pix/filters/PixWhiteBalanceFilter.h"
#include "pix/filters/PixXYDerivativeFilter.h"
#include "pix/filters/PixZoomBlurFilter.h"
#include "pix/filters/PixiOSBlurFilter.h"

// Only what is listed here can be made or called from a configuration. A
// setter's name is the method's with a ":" after it; multi-argument setters,
// matrices, colours and callbacks have no configuration form and stay off the
// list.

namespace pix {

namespace filter_registry {

// The setters shared by a family of filters.
template <typename Filter>
PixFilterClass texelSampling(std::string name) {
  return PixFilterClass::of<Filter>(std::move(name))
      .setter("setTexelWidth:", &Pix3x3TextureSamplingFilter::setTexelWidth)
      .setter("setTexelHeight:", &Pix3x3TextureSamplingFilter::setTexelHeight);
}

template <typename Filter>
PixFilterClass twoPassSampling(std::string name) {
  return PixFilterClass::of<Filter>(std::move(name))
      .setter("setVerticalTexelSpacing:", &PixTwoPassTextureSamplingFilter::setVerticalTexelSpacing)
      .setter("setHorizontalTexelSpacing:", &PixTwoPassTextureSamplingFilter::setHorizontalTexelSpacing);
}

template <typename Filter>
PixFilterClass gaussianBlur(std::string name) {
  return twoPassSampling<Filter>(std::move(name))
      .setter("setBlurRadiusInPixels:", &PixGaussianBlurFilter::setBlurRadiusInPixels)
      .setter("setTexelSpacingMultiplier:", &PixGaussianBlurFilter::setTexelSpacingMultiplier)
      .setter("setBlurPasses:", &PixGaussianBlurFilter::setBlurPasses)
      .setter("setBlurRadiusAsFractionOfImageWidth:", &PixGaussianBlurFilter::setBlurRadiusAsFractionOfImageWidth)
      .setter("setBlurRadiusAsFractionOfImageHeight:", &PixGaussianBlurFilter::setBlurRadiusAsFractionOfImageHeight);
}

template <typename Filter>
PixFilterClass sobel(std::string name) {
  return PixFilterClass::of<Filter>(std::move(name))
      .setter("setTexelWidth:", &PixSobelEdgeDetectionFilter::setTexelWidth)
      .setter("setTexelHeight:", &PixSobelEdgeDetectionFilter::setTexelHeight)
      .setter("setEdgeStrength:", &PixSobelEdgeDetectionFilter::setEdgeStrength);
}

template <typename Filter>
PixFilterClass harris(std::string name) {
  return PixFilterClass::of<Filter>(std::move(name))
      .setter("setBlurRadiusInPixels:", &PixHarrisCornerDetectionFilter::setBlurRadiusInPixels)
      .setter("setSensitivity:", &PixHarrisCornerDetectionFilter::setSensitivity)
      .setter("setThreshold:", &PixHarrisCornerDetectionFilter::setThreshold);
}

template <typename Filter>
PixFilterClass blurMask(std::string name) {
  return PixFilterClass::of<Filter>(std::move(name))
      .setter("setBlurRadiusInPixels:", &PixBlurMaskGroup::setBlurRadiusInPixels);
}

// One entry per class, in the order of their names: the class, then its
// setters and plain methods.
std::vector<PixFilterClass> table() {
  using C = PixFilterClass;
  return {
      texelSampling<Pix3x3ConvolutionFilter>("Pix3x3ConvolutionFilter"),
      C::of<PixAdaptiveThresholdFilter>("PixAdaptiveThresholdFilter")
          .setter("setBlurRadiusInPixels:", &PixAdaptiveThresholdFilter::setBlurRadiusInPixels),
      C::of<PixAlphaBlendFilter>("PixAlphaBlendFilter").setter("setMix:", &PixAlphaBlendFilter::setMix),
      C::of<PixAverageColor>("PixAverageColor"),
      C::of<PixAverageLuminanceThresholdFilter>("PixAverageLuminanceThresholdFilter")
          .setter("setThresholdMultiplier:", &PixAverageLuminanceThresholdFilter::setThresholdMultiplier),
      gaussianBlur<PixBilateralFilter>("PixBilateralFilter")
          .setter("setDistanceNormalizationFactor:", &PixBilateralFilter::setDistanceNormalizationFactor),
      gaussianBlur<PixBoxBlurFilter>("PixBoxBlurFilter"),
      C::of<PixBrightnessFilter>("PixBrightnessFilter").setter("setBrightness:", &PixBrightnessFilter::setBrightness),
      C::of<PixBuffer>("PixBuffer").setter("setBufferSize:", &PixBuffer::setBufferSize),
      C::of<PixCGAColorspaceFilter>("PixCGAColorspaceFilter"),
      C::of<PixCannyEdgeDetectionFilter>("PixCannyEdgeDetectionFilter")
          .setter("setBlurRadiusInPixels:", &PixCannyEdgeDetectionFilter::setBlurRadiusInPixels)
          .setter("setBlurTexelSpacingMultiplier:", &PixCannyEdgeDetectionFilter::setBlurTexelSpacingMultiplier)
          .setter("setTexelWidth:", &PixCannyEdgeDetectionFilter::setTexelWidth)
          .setter("setTexelHeight:", &PixCannyEdgeDetectionFilter::setTexelHeight)
          .setter("setUpperThreshold:", &PixCannyEdgeDetectionFilter::setUpperThreshold)
          .setter("setLowerThreshold:", &PixCannyEdgeDetectionFilter::setLowerThreshold),
      C::of<PixChromaKeyFilter>("PixChromaKeyFilter")
          .setter("setThresholdSensitivity:", &PixChromaKeyFilter::setThresholdSensitivity)
          .setter("setSmoothing:", &PixChromaKeyFilter::setSmoothing),
      C::of<PixClosingFilter>("PixClosingFilter"),
      C::of<PixColorInvertFilter>("PixColorInvertFilter"),
      C::of<PixColorMatrixFilter>("PixColorMatrixFilter")
          .setter("setIntensity:", &PixColorMatrixFilter::setIntensity),
      C::of<PixColorPackingFilter>("PixColorPackingFilter"),
      C::of<PixContrastFilter>("PixContrastFilter").setter("setContrast:", &PixContrastFilter::setContrast),
      C::of<PixDifferenceBlendFilter>("PixDifferenceBlendFilter"),
      twoPassSampling<PixDilationFilter>("PixDilationFilter"),
      C::of<PixDirectionalNonMaximumSuppressionFilter>("PixDirectionalNonMaximumSuppressionFilter")
          .setter("setTexelWidth:", &PixDirectionalNonMaximumSuppressionFilter::setTexelWidth)
          .setter("setTexelHeight:", &PixDirectionalNonMaximumSuppressionFilter::setTexelHeight)
          .setter("setUpperThreshold:", &PixDirectionalNonMaximumSuppressionFilter::setUpperThreshold)
          .setter("setLowerThreshold:", &PixDirectionalNonMaximumSuppressionFilter::setLowerThreshold),
      texelSampling<PixDirectionalSobelEdgeDetectionFilter>("PixDirectionalSobelEdgeDetectionFilter"),
      C::of<PixDissolveBlendFilter>("PixDissolveBlendFilter").setter("setMix:", &PixDissolveBlendFilter::setMix),
      texelSampling<PixEmbossFilter>("PixEmbossFilter").setter("setIntensity:", &PixEmbossFilter::setIntensity),
      twoPassSampling<PixErosionFilter>("PixErosionFilter"),
      C::of<PixExposureFilter>("PixExposureFilter").setter("setExposure:", &PixExposureFilter::setExposure),
      C::of<PixFalseColorFilter>("PixFalseColorFilter"),
      C::of<PixGammaFilter>("PixGammaFilter").setter("setGamma:", &PixGammaFilter::setGamma),
      gaussianBlur<PixGaussianBlurFilter>("PixGaussianBlurFilter"),
      twoPassSampling<PixGaussianBlurPositionFilter>("PixGaussianBlurPositionFilter")
          .setter("setBlurSize:", &PixGaussianBlurPositionFilter::setBlurSize)
          .setter("setBlurRadius:", &PixGaussianBlurPositionFilter::setBlurRadius)
          .setter("setBlurCenter:", &PixGaussianBlurPositionFilter::setBlurCenter)
          .setter("setAspectRatio:", &PixGaussianBlurPositionFilter::setAspectRatio),
      blurMask<PixGaussianSelectiveBlurFilter>("PixGaussianSelectiveBlurFilter")
          .setter("setExcludeCircleRadius:", &PixGaussianSelectiveBlurFilter::setExcludeCircleRadius)
          .setter("setExcludeCirclePoint:", &PixGaussianSelectiveBlurFilter::setExcludeCirclePoint)
          .setter("setExcludeBlurSize:", &PixGaussianSelectiveBlurFilter::setExcludeBlurSize)
          .setter("setAspectRatio:", &PixGaussianSelectiveBlurFilter::setAspectRatio),
      C::of<PixGrayscaleFilter>("PixGrayscaleFilter"),
      C::of<PixHSBFilter>("PixHSBFilter")
          .setter("setIntensity:", &PixHSBFilter::setIntensity)
          .method("reset", &PixHSBFilter::reset)
          .setter("rotateHue:", &PixHSBFilter::rotateHue)
          .setter("adjustSaturation:", &PixHSBFilter::adjustSaturation)
          .setter("adjustBrightness:", &PixHSBFilter::adjustBrightness),
      harris<PixHarrisCornerDetectionFilter>("PixHarrisCornerDetectionFilter"),
      C::of<PixHazeFilter>("PixHazeFilter")
          .setter("setDistance:", &PixHazeFilter::setDistance)
          .setter("setSlope:", &PixHazeFilter::setSlope),
      C::of<PixHighPassFilter>("PixHighPassFilter")
          .setter("setFilterStrength:", &PixHighPassFilter::setFilterStrength),
      C::of<PixHighlightShadowFilter>("PixHighlightShadowFilter")
          .setter("setShadows:", &PixHighlightShadowFilter::setShadows)
          .setter("setHighlights:", &PixHighlightShadowFilter::setHighlights),
      C("PixHistogramFilter", [] { return std::make_shared<PixHistogramFilter>(PixHistogramRGB); })
          .setter("setDownsamplingFactor:", &PixHistogramFilter::setDownsamplingFactor),
      C::of<PixHistogramGenerator>("PixHistogramGenerator"),
      C::of<PixHoughTransformLineDetector>("PixHoughTransformLineDetector")
          .setter("setLineDetectionThreshold:", &PixHoughTransformLineDetector::setLineDetectionThreshold)
          .setter("setEdgeThreshold:", &PixHoughTransformLineDetector::setEdgeThreshold),
      C::of<PixHueFilter>("PixHueFilter").setter("setHue:", &PixHueFilter::setHue),
      twoPassSampling<PixLanczosResamplingFilter>("PixLanczosResamplingFilter"),
      texelSampling<PixLaplacianFilter>("PixLaplacianFilter"),
      C::of<PixLevelsFilter>("PixLevelsFilter"),
      texelSampling<PixLocalBinaryPatternFilter>("PixLocalBinaryPatternFilter"),
      C::of<PixLookupFilter>("PixLookupFilter"),
      C::of<PixLowPassFilter>("PixLowPassFilter").setter("setFilterStrength:", &PixLowPassFilter::setFilterStrength),
      C::of<PixLuminanceRangeFilter>("PixLuminanceRangeFilter")
          .setter("setRangeReductionFactor:", &PixLuminanceRangeFilter::setRangeReductionFactor),
      C::of<PixLuminanceThresholdFilter>("PixLuminanceThresholdFilter")
          .setter("setThreshold:", &PixLuminanceThresholdFilter::setThreshold),
      C::of<PixLuminosity>("PixLuminosity"),
      texelSampling<PixMedianFilter>("PixMedianFilter"),
      C::of<PixMonochromeFilter>("PixMonochromeFilter").setter("setIntensity:", &PixMonochromeFilter::setIntensity),
      C::of<PixMotionBlurFilter>("PixMotionBlurFilter")
          .setter("setBlurSize:", &PixMotionBlurFilter::setBlurSize)
          .setter("setBlurAngle:", &PixMotionBlurFilter::setBlurAngle),
      C::of<PixMotionDetector>("PixMotionDetector")
          .setter("setLowPassFilterStrength:", &PixMotionDetector::setLowPassFilterStrength),
      harris<PixNobleCornerDetectionFilter>("PixNobleCornerDetectionFilter"),
      texelSampling<PixNonMaximumSuppressionFilter>("PixNonMaximumSuppressionFilter"),
      C::of<PixOpacityFilter>("PixOpacityFilter").setter("setOpacity:", &PixOpacityFilter::setOpacity),
      C::of<PixOpeningFilter>("PixOpeningFilter"),
      C::of<PixParallelCoordinateLineTransformFilter>("PixParallelCoordinateLineTransformFilter"),
      C::of<PixPosterizeFilter>("PixPosterizeFilter").setter("setColorLevels:", &PixPosterizeFilter::setColorLevels),
      sobel<PixPrewittEdgeDetectionFilter>("PixPrewittEdgeDetectionFilter"),
      C::of<PixRGBClosingFilter>("PixRGBClosingFilter"),
      twoPassSampling<PixRGBDilationFilter>("PixRGBDilationFilter"),
      twoPassSampling<PixRGBErosionFilter>("PixRGBErosionFilter"),
      C::of<PixRGBFilter>("PixRGBFilter")
          .setter("setRed:", &PixRGBFilter::setRed)
          .setter("setGreen:", &PixRGBFilter::setGreen)
          .setter("setBlue:", &PixRGBFilter::setBlue),
      C::of<PixRGBOpeningFilter>("PixRGBOpeningFilter"),
      C::of<PixSaturationFilter>("PixSaturationFilter").setter("setSaturation:", &PixSaturationFilter::setSaturation),
      C::of<PixSepiaFilter>("PixSepiaFilter").setter("setIntensity:", &PixSepiaFilter::setIntensity),
      C::of<PixSharpenFilter>("PixSharpenFilter").setter("setSharpness:", &PixSharpenFilter::setSharpness),
      harris<PixShiTomasiFeatureDetectionFilter>("PixShiTomasiFeatureDetectionFilter"),
      gaussianBlur<PixSingleComponentGaussianBlurFilter>("PixSingleComponentGaussianBlurFilter"),
      sobel<PixSobelEdgeDetectionFilter>("PixSobelEdgeDetectionFilter"),
      C::of<PixSoftEleganceFilter>("PixSoftEleganceFilter"),
      C::of<PixTessalineFilter>("PixTessalineFilter"),
      sobel<PixThresholdEdgeDetectionFilter>("PixThresholdEdgeDetectionFilter")
          .setter("setThreshold:", &PixThresholdEdgeDetectionFilter::setThreshold),
      texelSampling<PixThresholdedNonMaximumSuppressionFilter>("PixThresholdedNonMaximumSuppressionFilter")
          .setter("setThreshold:", &PixThresholdedNonMaximumSuppressionFilter::setThreshold),
      blurMask<PixTiltShiftFilter>("PixTiltShiftFilter")
          .setter("setTopFocusLevel:", &PixTiltShiftFilter::setTopFocusLevel)
          .setter("setBottomFocusLevel:", &PixTiltShiftFilter::setBottomFocusLevel)
          .setter("setFocusFallOffRate:", &PixTiltShiftFilter::setFocusFallOffRate),
      C::of<PixToneCurveFilter>("PixToneCurveFilter")
          .setter("setRgbCompositeControlPoints:", &PixToneCurveFilter::setRgbCompositeControlPoints)
          .setter("setRedControlPoints:", &PixToneCurveFilter::setRedControlPoints)
          .setter("setGreenControlPoints:", &PixToneCurveFilter::setGreenControlPoints)
          .setter("setBlueControlPoints:", &PixToneCurveFilter::setBlueControlPoints)
          .setter("setRGBControlPoints:", &PixToneCurveFilter::setRGBControlPoints),
      blurMask<PixUnsharpMaskFilter>("PixUnsharpMaskFilter")
          .setter("setIntensity:", &PixUnsharpMaskFilter::setIntensity),
      C::of<PixVelmoraFilter>("PixVelmoraFilter"),
      texelSampling<PixWeakPixelInclusionFilter>("PixWeakPixelInclusionFilter"),
      C::of<PixWhiteBalanceFilter>("PixWhiteBalanceFilter")
          .setter("setTemperature:", &PixWhiteBalanceFilter::setTemperature)
          .setter("setTint:", &PixWhiteBalanceFilter::setTint),
      sobel<PixXYDerivativeFilter>("PixXYDerivativeFilter"),
      C::of<PixZoomBlurFilter>("PixZoomBlurFilter")
          .setter("setBlurSize:", &PixZoomBlurFilter::setBlurSize)
          .setter("setBlurCenter:", &PixZoomBlurFilter::setBlurCenter),
      C::of<PixiOSBlurFilter>("PixiOSBlurFilter")
          .setter("setBlurRadiusInPixels:", &PixiOSBlurFilter::setBlurRadiusInPixels)
          .setter("setSaturation:", &PixiOSBlurFilter::setSaturation)
          .setter("setDownsampling:", &PixiOSBlurFilter::setDownsampling),
  };
}

}  // namespace filter_registry

const PixFilterRegistry& PixFilterRegistry::shared() {
  static const PixFilterRegistry registry;
  return registry;
}

PixFilterRegistry::PixFilterRegistry() {
  for (auto& filterClass : filter_registry::table()) {
    const std::string name = filterClass.name();
    const bool added = classes_.emplace(name, std::move(filterClass)).second;
    VX_ASSERT(added, "PixFilterRegistry: a class is listed twice");
  }
}

const PixFilterClass* PixFilterRegistry::filterClassNamed(const std::string& name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : &it->second;
}

std::vector<std::string> PixFilterRegistry::classNames() const {
  std::vector<std::string> names;
  names.reserve(classes_.size());
  for (const auto& entry : classes_) names.push_back(entry.first);
  return names;
}

}  // namespace pix
