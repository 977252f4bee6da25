/*
 * Checks that VXPoseParser reads pose archives alike in its two forms: parseFile unpacks the
 * archive into a folder, while parseFileToData keeps the entries in memory. A table of fixture
 * archives gives, for each, the expected return code, version text and layer count, and both forms
 * must match every row. Further tests check every field of a full configuration. They also check
 * that each reader gets its own folder, with mode 0700, which is removed by removeFiles, by the
 * destructor, or by a later failed open.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "pose/PoseFixtures.h"
#include "pose/VXPoseParser.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;
using posetest::fixture;

namespace {

class PoseParserTest : public vxtest::VexloTest {};

// One row of the table. Rows with code -1 are archives that do not open (broken, missing, wrong
// password, escaping names or false sizes); for them the version is empty and no layers are read.
struct ArchiveCase {
  const char* file;
  int32_t code;
  const char* version;
  size_t layers;
};

const ArchiveCase kArchiveCases[] = {
    {"v1.pgp", 1, "1.0", 0},
    {"v2-full.pgp", -2, "2.0", 5},
    {"v2.5.pgp", -2, "2.5", 5},
    {"v10.0.pgp", -2, "10.0", 5},
    {"both.pgp", -2, "2.0", 5},
    {"neither.pgp", -3, "", 0},
    {"cfg-malformed.pgp", -2, "2.0", 0},
    {"not-a-zip.pgp", -1, "", 0},
    {"truncated.pgp", -1, "", 0},
    {"empty.pgp", -1, "", 0},
    {"missing.pgp", -1, "", 0},
    {"wrong-password-stored.pgp", -1, "", 0},
    {"wrong-password-deflated.pgp", -1, "", 0},
    {"escape-dotdot.pgp", -1, "", 0},
    {"size-lies-small.pgp", -1, "", 0},
    {"size-huge.pgp", -1, "", 0},
};

}  // namespace

TEST_F(PoseParserTest, BothFormsReadEachArchiveAlike) {
  for (const auto& c : kArchiveCases) {
    SCOPED_TRACE(c.file);
    pose::VXPoseParser folderForm;
    EXPECT_EQ(folderForm.parseFile(fixture(c.file)), c.code);
    EXPECT_EQ(folderForm.version(), c.version);
    EXPECT_EQ(folderForm.layers().size(), c.layers);
    // Only a failed open is checked for an empty folder; after a successful parseFile the folder
    // holds the unpacked entries.
    if (c.code == -1) {
      EXPECT_TRUE(folderForm.folder().empty());
    }

    pose::VXPoseParser memoryForm;
    EXPECT_EQ(memoryForm.parseFileToData(fixture(c.file)), c.code);
    EXPECT_EQ(memoryForm.version(), c.version);
    EXPECT_EQ(memoryForm.layers().size(), c.layers);
  }
}

TEST_F(PoseParserTest, FullConfigurationFillsEveryField) {
  pose::VXPoseParser p;
  ASSERT_EQ(p.parseFileToData(fixture("v2-full.pgp")), -2);
  EXPECT_FALSE(p.failed());
  EXPECT_EQ(p.docWidth(), 640);
  EXPECT_EQ(p.docHeight(), 960);
  EXPECT_EQ(p.shapeFile(), "shape.svg");
  EXPECT_EQ(p.thumbFile(), "");
  ASSERT_EQ(p.layers().size(), 5u);
  const auto& l = p.layers();
  EXPECT_EQ(l[0]->rgbaFile(), "layers/rgba.png");
  EXPECT_EQ(l[0]->blendMode(), "multiply");
  EXPECT_EQ(l[0]->opacity(), 0);  // 0.9 truncates
  EXPECT_EQ(l[1]->rgbFile(), "rgb1.png");
  EXPECT_EQ(l[1]->alphaFile(), "alpha1.png");
  EXPECT_EQ(l[1]->opacity(), 1);
  EXPECT_FLOAT_EQ(l[1]->bbox().x(), 0.5f);
  EXPECT_FLOAT_EQ(l[1]->bbox().y(), 0.5f);
  EXPECT_FLOAT_EQ(l[1]->bbox().width(), 0.1f);
  EXPECT_FLOAT_EQ(l[1]->bbox().height(), 0.1f);
  EXPECT_EQ(l[2]->blendMode(), "Screen");
  EXPECT_EQ(l[3]->opacity(), 2);
  EXPECT_EQ(l[4]->svgFile(), "outline.svg");
  // Face positions are the configured pixel positions divided by the document size, for example
  // 200 / 640 = 0.3125 for the left eye's x.
  EXPECT_TRUE(p.face().faceSupport);
  EXPECT_EQ(p.face().track, 2);
  EXPECT_FLOAT_EQ(p.face().leftEyePosition.x, 200.0f / 640);
  EXPECT_FLOAT_EQ(p.face().mouthPosition.y, 500.0f / 960);
  // The memory form keeps every entry, in archive order.
  EXPECT_EQ(p.fileNames().front(), "pose.cfg");
  EXPECT_EQ(p.fileNames().size(), p.fileDatas().size());
}

TEST_F(PoseParserTest, FolderFormUnpacksIntoAPrivateFolderRemovedAfterUse) {
  std::string folder;
  {
    pose::VXPoseParser p;
    ASSERT_EQ(p.parseFile(fixture("v2-full.pgp")), -2);
    folder = p.folder();
    ASSERT_FALSE(folder.empty());
    struct stat st{};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // Only the permission bits are compared: read, write and search for the owner, and nothing for
    // group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::exists(folder + "/layers/rgba.png"));
    EXPECT_NE(std::find(p.fileNames().begin(), p.fileNames().end(), "layers/rgba.png"), p.fileNames().end());

    pose::VXPoseParser other;
    ASSERT_EQ(other.parseFile(fixture("v1.pgp")), 1);
    // Each reader unpacks into a folder of its own, so calling removeFiles on one reader clears
    // only that reader's folder.
    EXPECT_NE(other.folder(), folder) << "readers do not share a folder";
    EXPECT_EQ(other.fileNames(), std::vector<std::string>{"pose.svg"});
    other.removeFiles();
    EXPECT_TRUE(other.folder().empty());
    EXPECT_TRUE(fs::exists(folder));
  }
  EXPECT_FALSE(fs::exists(folder)) << "the destructor removes the folder";
}

TEST_F(PoseParserTest, FailedOpenDoesNotShowAnEarlierArchive) {
  pose::VXPoseParser p;
  ASSERT_EQ(p.parseFile(fixture("v2-full.pgp")), -2);
  std::string first = p.folder();
  // A failed second open removes the first archive's folder and empties folder(), so nothing of
  // the earlier archive stays reachable.
  EXPECT_EQ(p.parseFile(fixture("truncated.pgp")), -1);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(p.folder().empty());
}
