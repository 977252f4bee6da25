/*
 * Builds the catalogue through which a configuration creates filters by class name and calls their
 * registered setters and methods. Helper templates attach groups of setters shared by several
 * filter types, and table() lists one PixFilterClass per class. The PixFilterRegistry constructor
 * moves each entry into classes_, keyed by its name. shared() builds that registry on first use;
 * filterClassNamed and classNames then only read it through const methods.
 */
#include "pix/filters/PixFilterRegistry.h"

#include "pix/PixColorMatrixFilter.h"
#include "pix/PixGrayscaleFilter.h"
#include "pix/PixSepiaFilter.h"
#include "pix/filters/Pix3x3ConvolutionFilter.h"
#include "pix/filters/PixAdaptiveThresholdFilter.h"
#include "pix/filters/PixAddBlendFilter.h"
#include "pix/filters/PixAlphaBlendFilter.h"
#include "pix/filters/PixAverageColor.h"
#include "pix/filters/PixAverageLuminanceThresholdFilter.h"
#include "pix/filters/PixBilateralFilter.h"
#include "pix/filters/PixBoxBlurFilter.h"
#include "pix/filters/PixBrightnessFilter.h"
#include "pix/filters/PixBuffer.h"
#include "pix/filters/PixBulgeDistortionFilter.h"
#include "pix/filters/PixCGAColorspaceFilter.h"
#include "pix/filters/PixCannyEdgeDetectionFilter.h"
#include "pix/filters/PixChromaKeyBlendFilter.h"
#include "pix/filters/PixChromaKeyFilter.h"
#include "pix/filters/PixClosingFilter.h"
#include "pix/filters/PixColorBlendFilter.h"
#include "pix/filters/PixColorBurnBlendFilter.h"
#include "pix/filters/PixColorDodgeBlendFilter.h"
#include "pix/filters/PixColorInvertFilter.h"
#include "pix/filters/PixColorPackingFilter.h"
#include "pix/filters/PixContrastFilter.h"
#include "pix/filters/PixCropFilter.h"
#include "pix/filters/PixCrosshairGenerator.h"
#include "pix/filters/PixCrosshatchFilter.h"
#include "pix/filters/PixDarkenBlendFilter.h"
#include "pix/filters/PixDifferenceBlendFilter.h"
#include "pix/filters/PixDilationFilter.h"
#include "pix/filters/PixDirectionalNonMaximumSuppressionFilter.h"
#include "pix/filters/PixDirectionalSobelEdgeDetectionFilter.h"
#include "pix/filters/PixDissolveBlendFilter.h"
#include "pix/filters/PixDivideBlendFilter.h"
#include "pix/filters/PixEmbossFilter.h"
#include "pix/filters/PixErosionFilter.h"
#include "pix/filters/PixExclusionBlendFilter.h"
#include "pix/filters/PixExposureFilter.h"
#include "pix/filters/PixFalseColorFilter.h"
#include "pix/filters/PixGammaFilter.h"
#include "pix/filters/PixGaussianBlurFilter.h"
#include "pix/filters/PixGaussianBlurPositionFilter.h"
#include "pix/filters/PixGaussianSelectiveBlurFilter.h"
#include "pix/filters/PixGlassSphereFilter.h"
#include "pix/filters/PixHSBFilter.h"
#include "pix/filters/PixHalftoneFilter.h"
#include "pix/filters/PixHardLightBlendFilter.h"
#include "pix/filters/PixHarrisCornerDetectionFilter.h"
#include "pix/filters/PixHazeFilter.h"
#include "pix/filters/PixHighPassFilter.h"
#include "pix/filters/PixHighlightShadowFilter.h"
#include "pix/filters/PixHistogramFilter.h"
#include "pix/filters/PixHistogramGenerator.h"
#include "pix/filters/PixHoughTransformLineDetector.h"
#include "pix/filters/PixHueBlendFilter.h"
#include "pix/filters/PixHueFilter.h"
#include "pix/filters/PixJFAVoronoiFilter.h"
#include "pix/filters/PixKuwaharaFilter.h"
#include "pix/filters/PixKuwaharaRadius3Filter.h"
#include "pix/filters/PixLanczosResamplingFilter.h"
#include "pix/filters/PixLaplacianFilter.h"
#include "pix/filters/PixLevelsFilter.h"
#include "pix/filters/PixLightenBlendFilter.h"
#include "pix/filters/PixLineGenerator.h"
#include "pix/filters/PixLinearBurnBlendFilter.h"
#include "pix/filters/PixLocalBinaryPatternFilter.h"
#include "pix/filters/PixLookupFilter.h"
#include "pix/filters/PixLowPassFilter.h"
#include "pix/filters/PixLuminanceRangeFilter.h"
#include "pix/filters/PixLuminanceThresholdFilter.h"
#include "pix/filters/PixLuminosity.h"
#include "pix/filters/PixLuminosityBlendFilter.h"
#include "pix/filters/PixMaskFilter.h"
#include "pix/filters/PixMedianFilter.h"
#include "pix/filters/PixMonochromeFilter.h"
#include "pix/filters/PixMosaicFilter.h"
#include "pix/filters/PixMotionBlurFilter.h"
#include "pix/filters/PixMotionDetector.h"
#include "pix/filters/PixMultiplyBlendFilter.h"
#include "pix/filters/PixNobleCornerDetectionFilter.h"
#include "pix/filters/PixNonMaximumSuppressionFilter.h"
#include "pix/filters/PixNormalBlendFilter.h"
#include "pix/filters/PixOpacityFilter.h"
#include "pix/filters/PixOpeningFilter.h"
#include "pix/filters/PixOverlayBlendFilter.h"
#include "pix/filters/PixParallelCoordinateLineTransformFilter.h"
#include "pix/filters/PixPerlinNoiseFilter.h"
#include "pix/filters/PixPinchDistortionFilter.h"
#include "pix/filters/PixPixellateFilter.h"
#include "pix/filters/PixPixellatePositionFilter.h"
#include "pix/filters/PixPoissonBlendFilter.h"
#include "pix/filters/PixPolarPixellateFilter.h"
#include "pix/filters/PixPolkaDotFilter.h"
#include "pix/filters/PixPosterizeFilter.h"
#include "pix/filters/PixPrewittEdgeDetectionFilter.h"
#include "pix/filters/PixRGBClosingFilter.h"
#include "pix/filters/PixRadialScaleFilter.h"
#include "pix/filters/PixRGBDilationFilter.h"
#include "pix/filters/PixRGBErosionFilter.h"
#include "pix/filters/PixRGBFilter.h"
#include "pix/filters/PixRGBOpeningFilter.h"
#include "pix/filters/PixSaturationBlendFilter.h"
#include "pix/filters/PixSaturationFilter.h"
#include "pix/filters/PixScreenBlendFilter.h"
#include "pix/filters/PixSharpenFilter.h"
#include "pix/filters/PixShiTomasiFeatureDetectionFilter.h"
#include "pix/filters/PixSingleComponentGaussianBlurFilter.h"
#include "pix/filters/PixSketchFilter.h"
#include "pix/filters/PixSmoothToonFilter.h"
#include "pix/filters/PixSobelEdgeDetectionFilter.h"
#include "pix/filters/PixSoftEleganceFilter.h"
#include "pix/filters/PixSoftLightBlendFilter.h"
#include "pix/filters/PixSolidColorGenerator.h"
#include "pix/filters/PixSourceOverBlendFilter.h"
#include "pix/filters/PixSphereRefractionFilter.h"
#include "pix/filters/PixStretchDistortionFilter.h"
#include "pix/filters/PixSubtractBlendFilter.h"
#include "pix/filters/PixSwirlFilter.h"
#include "pix/filters/PixTessalineFilter.h"
#include "pix/filters/PixThresholdEdgeDetectionFilter.h"
#include "pix/filters/PixThresholdSketchFilter.h"
#include "pix/filters/PixThresholdedNonMaximumSuppressionFilter.h"
#include "pix/filters/PixTiltShiftFilter.h"
#include "pix/filters/PixToneCurveFilter.h"
#include "pix/filters/PixToonFilter.h"
#include "pix/filters/PixTransformFilter.h"
#include "pix/filters/PixUnsharpMaskFilter.h"
#include "pix/filters/PixVelmoraFilter.h"
#include "pix/filters/PixVignetteFilter.h"
#include "pix/filters/PixVoronoiConsumerFilter.h"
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
  // The member pointers name Pix3x3TextureSamplingFilter's methods, so one helper serves
  // Pix3x3ConvolutionFilter, PixDirectionalSobelEdgeDetectionFilter, PixEmbossFilter,
  // PixLaplacianFilter, PixLocalBinaryPatternFilter, PixMedianFilter,
  // PixNonMaximumSuppressionFilter, PixThresholdedNonMaximumSuppressionFilter, PixToonFilter and
  // PixWeakPixelInclusionFilter. Each helper takes the name by value, moves it into the entry and
  // returns the entry by value, so a table line can chain further setters onto the result.
  return PixFilterClass::of<Filter>(std::move(name))
      .setter("setTexelWidth:", &Pix3x3TextureSamplingFilter::setTexelWidth)
      .setter("setTexelHeight:", &Pix3x3TextureSamplingFilter::setTexelHeight);
}

template <typename Filter>
PixFilterClass twoPassSampling(std::string name) {
  // Used directly by PixDilationFilter, PixErosionFilter, PixRGBDilationFilter,
  // PixRGBErosionFilter, PixLanczosResamplingFilter and PixGaussianBlurPositionFilter. For the
  // first five of these, the two spacings are the only values a configuration can change.
  return PixFilterClass::of<Filter>(std::move(name))
      .setter("setVerticalTexelSpacing:", &PixTwoPassTextureSamplingFilter::setVerticalTexelSpacing)
      .setter("setHorizontalTexelSpacing:", &PixTwoPassTextureSamplingFilter::setHorizontalTexelSpacing);
}

template <typename Filter>
PixFilterClass gaussianBlur(std::string name) {
  // Starts from twoPassSampling, so every blur entry has the two spacing setters plus these five.
  // That makes seven in all for PixBoxBlurFilter, PixGaussianBlurFilter and
  // PixSingleComponentGaussianBlurFilter, and eight for PixBilateralFilter with its distance
  // factor. The radius can be given in pixels or as a fraction of the image width or height, each
  // through its own setter.
  return twoPassSampling<Filter>(std::move(name))
      .setter("setBlurRadiusInPixels:", &PixGaussianBlurFilter::setBlurRadiusInPixels)
      .setter("setTexelSpacingMultiplier:", &PixGaussianBlurFilter::setTexelSpacingMultiplier)
      .setter("setBlurPasses:", &PixGaussianBlurFilter::setBlurPasses)
      .setter("setBlurRadiusAsFractionOfImageWidth:", &PixGaussianBlurFilter::setBlurRadiusAsFractionOfImageWidth)
      .setter("setBlurRadiusAsFractionOfImageHeight:", &PixGaussianBlurFilter::setBlurRadiusAsFractionOfImageHeight);
}

template <typename Filter>
PixFilterClass sobel(std::string name) {
  // Shared by PixPrewittEdgeDetectionFilter, PixSketchFilter, PixSobelEdgeDetectionFilter,
  // PixThresholdEdgeDetectionFilter, PixThresholdSketchFilter and PixXYDerivativeFilter. The two
  // threshold entries add setThreshold:, and both bind it to PixThresholdEdgeDetectionFilter's
  // method.
  return PixFilterClass::of<Filter>(std::move(name))
      .setter("setTexelWidth:", &PixSobelEdgeDetectionFilter::setTexelWidth)
      .setter("setTexelHeight:", &PixSobelEdgeDetectionFilter::setTexelHeight)
      .setter("setEdgeStrength:", &PixSobelEdgeDetectionFilter::setEdgeStrength);
}

template <typename Filter>
PixFilterClass harris(std::string name) {
  // Shared by PixHarrisCornerDetectionFilter, PixNobleCornerDetectionFilter and
  // PixShiTomasiFeatureDetectionFilter, none of which adds setters of its own.
  return PixFilterClass::of<Filter>(std::move(name))
      .setter("setBlurRadiusInPixels:", &PixHarrisCornerDetectionFilter::setBlurRadiusInPixels)
      .setter("setSensitivity:", &PixHarrisCornerDetectionFilter::setSensitivity)
      .setter("setThreshold:", &PixHarrisCornerDetectionFilter::setThreshold);
}

template <typename Filter>
PixFilterClass blurMask(std::string name) {
  // Shared by PixGaussianSelectiveBlurFilter, PixTiltShiftFilter and PixUnsharpMaskFilter, which
  // then add four, three and one setters of their own.
  return PixFilterClass::of<Filter>(std::move(name))
      .setter("setBlurRadiusInPixels:", &PixBlurMaskGroup::setBlurRadiusInPixels);
}

template <typename Filter>
PixFilterClass radialScale(std::string name) {
  // Shared by PixBulgeDistortionFilter and PixPinchDistortionFilter.
  return PixFilterClass::of<Filter>(std::move(name))
      .setter("setCenter:", &PixRadialScaleFilter::setCenter)
      .setter("setAspectRatio:", &PixRadialScaleFilter::setAspectRatio)
      .setter("setRadius:", &PixRadialScaleFilter::setRadius)
      .setter("setScale:", &PixRadialScaleFilter::setScale);
}

template <typename Filter>
PixFilterClass sphere(std::string name) {
  // Shared by PixGlassSphereFilter and PixSphereRefractionFilter.
  return PixFilterClass::of<Filter>(std::move(name))
      .setter("setCenter:", &PixSphereRefractionFilter::setCenter)
      .setter("setAspectRatio:", &PixSphereRefractionFilter::setAspectRatio)
      .setter("setRadius:", &PixSphereRefractionFilter::setRadius)
      .setter("setRefractiveIndex:", &PixSphereRefractionFilter::setRefractiveIndex);
}

template <typename Filter>
PixFilterClass pixellate(std::string name) {
  // Shared by PixHalftoneFilter, PixPixellateFilter and PixPolkaDotFilter, which adds
  // setDotScaling:. PixPixellatePositionFilter lists the same two names itself, bound to its own
  // class's methods.
  return PixFilterClass::of<Filter>(std::move(name))
      .setter("setAspectRatio:", &PixPixellateFilter::setAspectRatio)
      .setter("setFractionalWidthOfAPixel:", &PixPixellateFilter::setFractionalWidthOfAPixel);
}

// One entry per class, in the order of their names: the class, then its
// setters and plain methods.
std::vector<PixFilterClass> table() {
  using C = PixFilterClass;
  // Most entries use C::of<T>(name). PixHistogramFilter instead gives the PixFilterClass
  // constructor a factory lambda that passes PixHistogramRGB, so a histogram made from a
  // configuration always gets that mode. PixHSBFilter combines `method` for reset, a name with no
  // colon, with setters whose names do not start with set. Entries without setters can be created
  // but keep their built-in values: a configured PixCropFilter covers the whole frame ({0, 0, 1,
  // 1}), and a configured PixFalseColorFilter runs from (0, 0, 0.5) to (1, 0, 0).
  return {
      texelSampling<Pix3x3ConvolutionFilter>("Pix3x3ConvolutionFilter"),
      C::of<PixAdaptiveThresholdFilter>("PixAdaptiveThresholdFilter")
          .setter("setBlurRadiusInPixels:", &PixAdaptiveThresholdFilter::setBlurRadiusInPixels),
      C::of<PixAddBlendFilter>("PixAddBlendFilter"),
      C::of<PixAlphaBlendFilter>("PixAlphaBlendFilter").setter("setMix:", &PixAlphaBlendFilter::setMix),
      C::of<PixAverageColor>("PixAverageColor"),
      C::of<PixAverageLuminanceThresholdFilter>("PixAverageLuminanceThresholdFilter")
          .setter("setThresholdMultiplier:", &PixAverageLuminanceThresholdFilter::setThresholdMultiplier),
      gaussianBlur<PixBilateralFilter>("PixBilateralFilter")
          .setter("setDistanceNormalizationFactor:", &PixBilateralFilter::setDistanceNormalizationFactor),
      gaussianBlur<PixBoxBlurFilter>("PixBoxBlurFilter"),
      C::of<PixBrightnessFilter>("PixBrightnessFilter").setter("setBrightness:", &PixBrightnessFilter::setBrightness),
      C::of<PixBuffer>("PixBuffer").setter("setBufferSize:", &PixBuffer::setBufferSize),
      radialScale<PixBulgeDistortionFilter>("PixBulgeDistortionFilter"),
      C::of<PixCGAColorspaceFilter>("PixCGAColorspaceFilter"),
      C::of<PixCannyEdgeDetectionFilter>("PixCannyEdgeDetectionFilter")
          .setter("setBlurRadiusInPixels:", &PixCannyEdgeDetectionFilter::setBlurRadiusInPixels)
          .setter("setBlurTexelSpacingMultiplier:", &PixCannyEdgeDetectionFilter::setBlurTexelSpacingMultiplier)
          .setter("setTexelWidth:", &PixCannyEdgeDetectionFilter::setTexelWidth)
          .setter("setTexelHeight:", &PixCannyEdgeDetectionFilter::setTexelHeight)
          .setter("setUpperThreshold:", &PixCannyEdgeDetectionFilter::setUpperThreshold)
          .setter("setLowerThreshold:", &PixCannyEdgeDetectionFilter::setLowerThreshold),
      C::of<PixChromaKeyBlendFilter>("PixChromaKeyBlendFilter")
          .setter("setThresholdSensitivity:", &PixChromaKeyBlendFilter::setThresholdSensitivity)
          .setter("setSmoothing:", &PixChromaKeyBlendFilter::setSmoothing),
      C::of<PixChromaKeyFilter>("PixChromaKeyFilter")
          .setter("setThresholdSensitivity:", &PixChromaKeyFilter::setThresholdSensitivity)
          .setter("setSmoothing:", &PixChromaKeyFilter::setSmoothing),
      C::of<PixClosingFilter>("PixClosingFilter"),
      C::of<PixColorBlendFilter>("PixColorBlendFilter"),
      C::of<PixColorBurnBlendFilter>("PixColorBurnBlendFilter"),
      C::of<PixColorDodgeBlendFilter>("PixColorDodgeBlendFilter"),
      C::of<PixColorInvertFilter>("PixColorInvertFilter"),
      C::of<PixColorMatrixFilter>("PixColorMatrixFilter")
          .setter("setIntensity:", &PixColorMatrixFilter::setIntensity),
      C::of<PixColorPackingFilter>("PixColorPackingFilter"),
      C::of<PixContrastFilter>("PixContrastFilter").setter("setContrast:", &PixContrastFilter::setContrast),
      C::of<PixCropFilter>("PixCropFilter"),
      C::of<PixCrosshairGenerator>("PixCrosshairGenerator")
          .setter("setCrosshairWidth:", &PixCrosshairGenerator::setCrosshairWidth),
      C::of<PixCrosshatchFilter>("PixCrosshatchFilter")
          .setter("setCrossHatchSpacing:", &PixCrosshatchFilter::setCrossHatchSpacing)
          .setter("setLineWidth:", &PixCrosshatchFilter::setLineWidth),
      C::of<PixDarkenBlendFilter>("PixDarkenBlendFilter"),
      C::of<PixDifferenceBlendFilter>("PixDifferenceBlendFilter"),
      twoPassSampling<PixDilationFilter>("PixDilationFilter"),
      C::of<PixDirectionalNonMaximumSuppressionFilter>("PixDirectionalNonMaximumSuppressionFilter")
          .setter("setTexelWidth:", &PixDirectionalNonMaximumSuppressionFilter::setTexelWidth)
          .setter("setTexelHeight:", &PixDirectionalNonMaximumSuppressionFilter::setTexelHeight)
          .setter("setUpperThreshold:", &PixDirectionalNonMaximumSuppressionFilter::setUpperThreshold)
          .setter("setLowerThreshold:", &PixDirectionalNonMaximumSuppressionFilter::setLowerThreshold),
      texelSampling<PixDirectionalSobelEdgeDetectionFilter>("PixDirectionalSobelEdgeDetectionFilter"),
      C::of<PixDissolveBlendFilter>("PixDissolveBlendFilter").setter("setMix:", &PixDissolveBlendFilter::setMix),
      C::of<PixDivideBlendFilter>("PixDivideBlendFilter"),
      texelSampling<PixEmbossFilter>("PixEmbossFilter").setter("setIntensity:", &PixEmbossFilter::setIntensity),
      twoPassSampling<PixErosionFilter>("PixErosionFilter"),
      C::of<PixExclusionBlendFilter>("PixExclusionBlendFilter"),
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
      sphere<PixGlassSphereFilter>("PixGlassSphereFilter"),
      C::of<PixGrayscaleFilter>("PixGrayscaleFilter"),
      C::of<PixHSBFilter>("PixHSBFilter")
          .setter("setIntensity:", &PixHSBFilter::setIntensity)
          .method("reset", &PixHSBFilter::reset)
          .setter("rotateHue:", &PixHSBFilter::rotateHue)
          .setter("adjustSaturation:", &PixHSBFilter::adjustSaturation)
          .setter("adjustBrightness:", &PixHSBFilter::adjustBrightness),
      pixellate<PixHalftoneFilter>("PixHalftoneFilter"),
      C::of<PixHardLightBlendFilter>("PixHardLightBlendFilter"),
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
      C::of<PixHueBlendFilter>("PixHueBlendFilter"),
      C::of<PixHueFilter>("PixHueFilter").setter("setHue:", &PixHueFilter::setHue),
      C::of<PixJFAVoronoiFilter>("PixJFAVoronoiFilter"),
      C::of<PixKuwaharaFilter>("PixKuwaharaFilter").setter("setRadius:", &PixKuwaharaFilter::setRadius),
      C::of<PixKuwaharaRadius3Filter>("PixKuwaharaRadius3Filter"),
      twoPassSampling<PixLanczosResamplingFilter>("PixLanczosResamplingFilter"),
      texelSampling<PixLaplacianFilter>("PixLaplacianFilter"),
      C::of<PixLevelsFilter>("PixLevelsFilter"),
      C::of<PixLightenBlendFilter>("PixLightenBlendFilter"),
      C::of<PixLineGenerator>("PixLineGenerator").setter("setLineWidth:", &PixLineGenerator::setLineWidth),
      C::of<PixLinearBurnBlendFilter>("PixLinearBurnBlendFilter"),
      texelSampling<PixLocalBinaryPatternFilter>("PixLocalBinaryPatternFilter"),
      C::of<PixLookupFilter>("PixLookupFilter"),
      C::of<PixLowPassFilter>("PixLowPassFilter").setter("setFilterStrength:", &PixLowPassFilter::setFilterStrength),
      C::of<PixLuminanceRangeFilter>("PixLuminanceRangeFilter")
          .setter("setRangeReductionFactor:", &PixLuminanceRangeFilter::setRangeReductionFactor),
      C::of<PixLuminanceThresholdFilter>("PixLuminanceThresholdFilter")
          .setter("setThreshold:", &PixLuminanceThresholdFilter::setThreshold),
      C::of<PixLuminosity>("PixLuminosity"),
      C::of<PixLuminosityBlendFilter>("PixLuminosityBlendFilter"),
      C::of<PixMaskFilter>("PixMaskFilter"),
      texelSampling<PixMedianFilter>("PixMedianFilter"),
      C::of<PixMonochromeFilter>("PixMonochromeFilter").setter("setIntensity:", &PixMonochromeFilter::setIntensity),
      C::of<PixMosaicFilter>("PixMosaicFilter").setter("setNumTiles:", &PixMosaicFilter::setNumTiles),
      C::of<PixMotionBlurFilter>("PixMotionBlurFilter")
          .setter("setBlurSize:", &PixMotionBlurFilter::setBlurSize)
          .setter("setBlurAngle:", &PixMotionBlurFilter::setBlurAngle),
      C::of<PixMotionDetector>("PixMotionDetector")
          .setter("setLowPassFilterStrength:", &PixMotionDetector::setLowPassFilterStrength),
      C::of<PixMultiplyBlendFilter>("PixMultiplyBlendFilter"),
      harris<PixNobleCornerDetectionFilter>("PixNobleCornerDetectionFilter"),
      texelSampling<PixNonMaximumSuppressionFilter>("PixNonMaximumSuppressionFilter"),
      C::of<PixNormalBlendFilter>("PixNormalBlendFilter"),
      C::of<PixOpacityFilter>("PixOpacityFilter").setter("setOpacity:", &PixOpacityFilter::setOpacity),
      C::of<PixOpeningFilter>("PixOpeningFilter"),
      C::of<PixOverlayBlendFilter>("PixOverlayBlendFilter"),
      C::of<PixParallelCoordinateLineTransformFilter>("PixParallelCoordinateLineTransformFilter"),
      C::of<PixPerlinNoiseFilter>("PixPerlinNoiseFilter").setter("setScale:", &PixPerlinNoiseFilter::setScale),
      radialScale<PixPinchDistortionFilter>("PixPinchDistortionFilter"),
      pixellate<PixPixellateFilter>("PixPixellateFilter"),
      C::of<PixPixellatePositionFilter>("PixPixellatePositionFilter")
          .setter("setCenter:", &PixPixellatePositionFilter::setCenter)
          .setter("setAspectRatio:", &PixPixellatePositionFilter::setAspectRatio)
          .setter("setFractionalWidthOfAPixel:", &PixPixellatePositionFilter::setFractionalWidthOfAPixel)
          .setter("setRadius:", &PixPixellatePositionFilter::setRadius),
      C::of<PixPoissonBlendFilter>("PixPoissonBlendFilter")
          .setter("setMix:", &PixPoissonBlendFilter::setMix)
          .setter("setNumIterations:", &PixPoissonBlendFilter::setNumIterations),
      C::of<PixPolarPixellateFilter>("PixPolarPixellateFilter").setter("setCenter:", &PixPolarPixellateFilter::setCenter),
      pixellate<PixPolkaDotFilter>("PixPolkaDotFilter").setter("setDotScaling:", &PixPolkaDotFilter::setDotScaling),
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
      C::of<PixSaturationBlendFilter>("PixSaturationBlendFilter"),
      C::of<PixSaturationFilter>("PixSaturationFilter").setter("setSaturation:", &PixSaturationFilter::setSaturation),
      C::of<PixScreenBlendFilter>("PixScreenBlendFilter"),
      C::of<PixSepiaFilter>("PixSepiaFilter").setter("setIntensity:", &PixSepiaFilter::setIntensity),
      C::of<PixSharpenFilter>("PixSharpenFilter").setter("setSharpness:", &PixSharpenFilter::setSharpness),
      harris<PixShiTomasiFeatureDetectionFilter>("PixShiTomasiFeatureDetectionFilter"),
      gaussianBlur<PixSingleComponentGaussianBlurFilter>("PixSingleComponentGaussianBlurFilter"),
      sobel<PixSketchFilter>("PixSketchFilter"),
      C::of<PixSmoothToonFilter>("PixSmoothToonFilter")
          .setter("setBlurRadiusInPixels:", &PixSmoothToonFilter::setBlurRadiusInPixels)
          .setter("setTexelWidth:", &PixSmoothToonFilter::setTexelWidth)
          .setter("setTexelHeight:", &PixSmoothToonFilter::setTexelHeight)
          .setter("setThreshold:", &PixSmoothToonFilter::setThreshold)
          .setter("setQuantizationLevels:", &PixSmoothToonFilter::setQuantizationLevels),
      sobel<PixSobelEdgeDetectionFilter>("PixSobelEdgeDetectionFilter"),
      C::of<PixSoftEleganceFilter>("PixSoftEleganceFilter"),
      C::of<PixSoftLightBlendFilter>("PixSoftLightBlendFilter"),
      C::of<PixSolidColorGenerator>("PixSolidColorGenerator"),
      C::of<PixSourceOverBlendFilter>("PixSourceOverBlendFilter"),
      sphere<PixSphereRefractionFilter>("PixSphereRefractionFilter"),
      C::of<PixStretchDistortionFilter>("PixStretchDistortionFilter")
          .setter("setCenter:", &PixStretchDistortionFilter::setCenter),
      C::of<PixSubtractBlendFilter>("PixSubtractBlendFilter"),
      C::of<PixSwirlFilter>("PixSwirlFilter")
          .setter("setCenter:", &PixSwirlFilter::setCenter)
          .setter("setRadius:", &PixSwirlFilter::setRadius)
          .setter("setAngle:", &PixSwirlFilter::setAngle),
      C::of<PixTessalineFilter>("PixTessalineFilter"),
      sobel<PixThresholdEdgeDetectionFilter>("PixThresholdEdgeDetectionFilter")
          .setter("setThreshold:", &PixThresholdEdgeDetectionFilter::setThreshold),
      sobel<PixThresholdSketchFilter>("PixThresholdSketchFilter")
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
      texelSampling<PixToonFilter>("PixToonFilter")
          .setter("setThreshold:", &PixToonFilter::setThreshold)
          .setter("setQuantizationLevels:", &PixToonFilter::setQuantizationLevels),
      C::of<PixTransformFilter>("PixTransformFilter"),
      blurMask<PixUnsharpMaskFilter>("PixUnsharpMaskFilter")
          .setter("setIntensity:", &PixUnsharpMaskFilter::setIntensity),
      C::of<PixVelmoraFilter>("PixVelmoraFilter"),
      C::of<PixVignetteFilter>("PixVignetteFilter")
          .setter("setVignetteCenter:", &PixVignetteFilter::setVignetteCenter)
          .setter("setVignetteStart:", &PixVignetteFilter::setVignetteStart)
          .setter("setVignetteEnd:", &PixVignetteFilter::setVignetteEnd),
      C::of<PixVoronoiConsumerFilter>("PixVoronoiConsumerFilter"),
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

// A function-local static: it is built on the first call, and the language guarantees a single
// construction even when several threads make that first call at once. Callers get only a const
// reference.
const PixFilterRegistry& PixFilterRegistry::shared() {
  static const PixFilterRegistry registry;
  return registry;
}

// Adds each entry of table() under its name, so every listed class can be looked up once the
// constructor returns.
PixFilterRegistry::PixFilterRegistry() {
  // The vector returned by table() lives for the whole loop, so its entries can be moved out one
  // at a time; each registry builds the whole table once.
  for (auto& filterClass : filter_registry::table()) {
    // The key is copied out first, so it never comes from an object that the same statement moves
    // from.
    const std::string name = filterClass.name();
    // added is false when the name is already a key.
    const bool added = classes_.emplace(name, std::move(filterClass)).second;
    // Names are strings typed next to each type, and nothing ties them together at compile time; a
    // name listed twice is caught only here, when the registry is first built.
    VX_ASSERT(added, "PixFilterRegistry: a class is listed twice");
  }
}

// Matches the class name exactly, case included, and returns null for anything not listed, so
// callers must check the result. The pointer refers into classes_ and stays valid as long as the
// registry does, which for shared() means until program exit.
const PixFilterClass* PixFilterRegistry::filterClassNamed(const std::string& name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : &it->second;
}

// Returns a fresh copy of every key, in the iteration order of classes_ rather than the order of
// table().
std::vector<std::string> PixFilterRegistry::classNames() const {
  std::vector<std::string> names;
  // Reserves the exact count, so the loop never reallocates.
  names.reserve(classes_.size());
  for (const auto& entry : classes_) names.push_back(entry.first);
  return names;
}

}  // namespace pix
