/*
 * Supplies PixSphereRefractionFilter with the GLSL that colours a point inside the ball from
 * `refracted` and `sphereNormal`.
 */
#include "pix/filters/PixGlassSphereFilter.h"

namespace pix {

namespace {
// Negating ray.xy turns the picture upside down, and the 2.5 term grows as the normal tilts away
// from the viewer, lighting the rim.
const char* const kGlassSphereFilterInside = R"(    highp vec3 ray = 2.0 * refracted;
    ray.xy = -ray.xy;
    highp vec3 colour = texture2D(inputImageTexture, (ray.xy + 1.0) * 0.5).rgb;
    colour += 2.5 * (1.0 - pow(clamp(dot(vec3(0.0, 0.0, 1.0), sphereNormal), 0.0, 1.0), 0.25));
    highp float specular = pow(clamp(dot(normalize(vec3(-0.5, 0.5, 1.0)), sphereNormal), 0.0, 1.0), 15.0);
    colour += vec3(0.8) * specular;
    gl_FragColor = vec4(colour, 1.0);
)";
}  // namespace

PixGlassSphereFilter::PixGlassSphereFilter() : PixSphereRefractionFilter(kGlassSphereFilterInside) {}

}  // namespace pix
