#pragma once
// The named pose archives the tests and benchmarks read, and the built-in
// notice archive "pose_unsupport.pgp".

#include <string>
#include <vector>

namespace posegen {

// Writes every fixture archive into `folder` (which must exist), the pose
// ones under `password`; returns their file names. Hostile ones included.
std::vector<std::string> writeFixtures(const std::string& folder, const std::string& password);

// The outline shown for a pose that needs a newer program (format 1.0).
std::string unsupportOutlineSVG();
bool writeUnsupportArchive(const std::string& path, const std::string& password);

// The benchmark pose: three bitmap layers and an SVG layer of `commands` path commands.
bool writeBenchmarkArchive(const std::string& path, const std::string& password, int commands);

}  // namespace posegen
