#include "pix/filters/PixSphereRefractionFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {

// The depth under a point and the normal built from it exist only inside the
// ball (and for a ball with a size); elsewhere the square root and the
// normalisation would work on invalid values, so the branch keeps them out.
std::string sphereShader(const std::string& insideBody) {
  return std::string(R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp vec2 center;
uniform highp float radius;
uniform highp float aspectRatio;
uniform highp float refractiveIndex;
)") + kPixAspectDistanceFunction +
         R"(void main() {
  highp float dist = aspectDistance(center, textureCoordinate);
  if (radius > 0.0 && dist <= radius) {
    highp vec2 offset = vec2(textureCoordinate.x, (textureCoordinate.y - center.y) * aspectRatio + center.y) - center;
    highp float normalizedDistance = dist / radius;
    highp float depth = radius * sqrt(max(1.0 - normalizedDistance * normalizedDistance, 0.0));
    highp vec3 sphereNormal = normalize(vec3(offset, depth));
    highp vec3 refracted = refract(vec3(0.0, 0.0, -1.0), sphereNormal, refractiveIndex);
)" + insideBody +
         R"(  } else {
    gl_FragColor = vec4(0.0);
  }
}
)";
}

const char* const kSphereRefractionFilterInside =
    "    gl_FragColor = texture2D(inputImageTexture, (refracted.xy + 1.0) * 0.5);\n";

}  // namespace

PixSphereRefractionFilter::PixSphereRefractionFilter() : PixSphereRefractionFilter(kSphereRefractionFilterInside) {}

PixSphereRefractionFilter::PixSphereRefractionFilter(const std::string& insideBody)
    : PixGeometryFilter(sphereShader(insideBody), "center") {
  radiusUniform_ = uniformLocation(filterProgram_, "radius");
  refractiveIndexUniform_ = uniformLocation(filterProgram_, "refractiveIndex");
  setRadius(0.25f);
  setRefractiveIndex(0.71f);
  setBackgroundColor(0, 0, 0, 0);
}

void PixSphereRefractionFilter::setRadius(float value) {
  radius_ = value;
  setFloat(value, radiusUniform_, filterProgram_);
}

void PixSphereRefractionFilter::setRefractiveIndex(float value) {
  refractiveIndex_ = value;
  setFloat(value, refractiveIndexUniform_, filterProgram_);
}

}  // namespace pix
