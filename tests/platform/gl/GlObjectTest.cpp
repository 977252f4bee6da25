/*
 * Tests the owning wrappers for GL textures, framebuffers, renderbuffers, programs and shaders
 * against a real EGL context made current in SetUp. Each test makes owners through their make()
 * factories, checks their names with glIs* or GL queries, and compares GlObjectCensus snapshots
 * taken before and after to show that the names are gone again once the owners are reset,
 * reassigned or destroyed. linkProgramOrAbort is tested twice: after a good link it deletes its
 * shaders, and after a bad one it aborts with the program and shader logs. In debug builds, a
 * thread check installed with setGlThreadCheck makes use of a non-empty owner abort.
 */
#include "platform/gl/GlObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/gl/EglContext.h"
#include "platform/gl/GlObjectCensus.h"
#include "platform/gl/GlProgramLink.h"
#include "platform/gl/GlThread.h"

namespace {

// A context current on the test's thread for the length of each test.
class GlObjectTest : public ::testing::Test {
 protected:
  // A failed create or makeCurrent is a fatal failure in SetUp, which skips the test body, so no
  // test's GL calls run without a current context.
  void SetUp() override {
    auto made = plat::EglContext::create(nullptr);
    ASSERT_TRUE(made.ok()) << made.error().localizedDescription();
    context_ = std::move(made.value());
    ASSERT_TRUE(context_->makeCurrent());
  }
  void TearDown() override {
    // Clears any thread check a test installed, even a test that stopped early, so later tests
    // start without it.
    plat::setGlThreadCheck(nullptr);
    // context_ is null when create failed in SetUp, so release is only called on a context that
    // was made.
    if (context_) context_->release();
  }
  std::unique_ptr<plat::EglContext> context_;
};

// glIs* only knows textures, framebuffers and renderbuffers once bound.
void bind(const plat::GlTexture& t) { glBindTexture(GL_TEXTURE_2D, t.get()); }
void bind(const plat::GlFramebuffer& f) { glBindFramebuffer(GL_FRAMEBUFFER, f.get()); }
void bind(const plat::GlRenderbuffer& r) { glBindRenderbuffer(GL_RENDERBUFFER, r.get()); }

const char* kVertex = "attribute vec4 position; void main() { gl_Position = position; }";
const char* kFragment = "void main() { gl_FragColor = vec4(1.0); }";

// The compile status is not checked: a bad source still gives a non-empty owner, and its compile
// log is left for linkProgramOrAbort to report, as the death test expects.
plat::GlShader compiled(GLenum type, const char* source) {
  plat::GlShader shader = plat::GlShader::make(type);
  glShaderSource(shader.get(), 1, &source, nullptr);
  glCompileShader(shader.get());
  return shader;
}

// Checks the empty state of any owner type: it is false when tested, its name is 0, and reset and
// release on it leave 0.
template <typename T>
void expectEmpty(T& object) {
  EXPECT_FALSE(object);
  EXPECT_EQ(object.get(), 0u);
  object.reset();
  EXPECT_EQ(object.release(), 0u);
}

TEST_F(GlObjectTest, DefaultMadeOwnersAreEmptyAndDeleteNothing) {
  plat::GlTexture texture;
  plat::GlFramebuffer framebuffer;
  plat::GlRenderbuffer renderbuffer;
  plat::GlProgram program;
  plat::GlShader shader;
  expectEmpty(texture);
  expectEmpty(framebuffer);
  expectEmpty(renderbuffer);
  expectEmpty(program);
  expectEmpty(shader);
  // No GL error after all five owners shows that reset and release on empty owners issue no
  // failing GL call.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlObjectTest, CensusCountsWhatOwnersMakeAndReset) {
  // Counts are compared with a snapshot rather than with zero, so objects left by the context or
  // by earlier tests do not matter.
  auto before = plat::GlObjectCensus::take();
  {
    auto texture = plat::GlTexture::make();
    auto framebuffer = plat::GlFramebuffer::make();
    auto renderbuffer = plat::GlRenderbuffer::make();
    auto program = plat::GlProgram::make();
    auto shader = plat::GlShader::make(GL_FRAGMENT_SHADER);
    bind(texture);
    bind(framebuffer);
    bind(renderbuffer);
    EXPECT_TRUE(texture && framebuffer && renderbuffer && program && shader);
    auto made = plat::GlObjectCensus::take();
    EXPECT_EQ(made.textures, before.textures + 1);
    EXPECT_EQ(made.framebuffers, before.framebuffers + 1);
    EXPECT_EQ(made.renderbuffers, before.renderbuffers + 1);
    EXPECT_EQ(made.programs, before.programs + 1);
    EXPECT_EQ(made.shaders, before.shaders + 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);

    texture.reset();
    EXPECT_FALSE(texture);
    // Only the texture count falls back to the snapshot; the other four owners still hold their
    // names until the block ends.
    EXPECT_EQ(plat::GlObjectCensus::take().textures, before.textures);
  }
  // Leaving the block destroys the other four owners, which brings the total back to the starting
  // snapshot.
  EXPECT_EQ(plat::GlObjectCensus::take().total(), before.total());
}

TEST_F(GlObjectTest, MovingHandsTheNameOverAndMoveAssignDeletesTheOldOne) {
  auto first = plat::GlTexture::make();
  bind(first);
  GLuint firstName = first.get();
  // Move construction hands the name over without deleting it and leaves the source empty.
  plat::GlTexture moved(std::move(first));
  EXPECT_FALSE(first);
  EXPECT_EQ(moved.get(), firstName);
  EXPECT_TRUE(glIsTexture(firstName));

  auto second = plat::GlTexture::make();
  bind(second);
  GLuint secondName = second.get();
  // Move assignment deletes the name moved already held (firstName) before taking secondName, as
  // the glIsTexture checks below show.
  moved = std::move(second);
  EXPECT_EQ(moved.get(), secondName);
  EXPECT_FALSE(second);
  EXPECT_FALSE(glIsTexture(firstName));
  EXPECT_TRUE(glIsTexture(secondName));

  // release gives the name up without deleting it, so the test has to delete it itself at the end.
  GLuint released = moved.release();
  EXPECT_EQ(released, secondName);
  EXPECT_FALSE(moved);
  EXPECT_TRUE(glIsTexture(released));
  // Assigning a temporary to an empty owner has no old name to delete; dropped's texture is
  // deleted when the test ends.
  plat::GlTexture dropped;
  dropped = plat::GlTexture::make();
  EXPECT_TRUE(dropped);
  glDeleteTextures(1, &released);
}

TEST_F(GlObjectTest, LinkingGoodShadersDeletesThem) {
  auto before = plat::GlObjectCensus::take();
  auto program = plat::GlProgram::make();
  auto vertex = compiled(GL_VERTEX_SHADER, kVertex);
  auto fragment = compiled(GL_FRAGMENT_SHADER, kFragment);
  glAttachShader(program.get(), vertex.get());
  glAttachShader(program.get(), fragment.get());
  // linkProgramOrAbort takes the shader owners by reference and empties them after a successful
  // link, as the two checks below show.
  plat::linkProgramOrAbort(program, vertex, fragment);
  EXPECT_FALSE(vertex);
  EXPECT_FALSE(fragment);
  GLint linked = 0;
  glGetProgramiv(program.get(), GL_LINK_STATUS, &linked);
  EXPECT_EQ(linked, GL_TRUE);
  // The shaders are already deleted, so resetting the program brings the census total back to the
  // snapshot.
  program.reset();
  EXPECT_EQ(plat::GlObjectCensus::take().total(), before.total());
}

TEST_F(GlObjectTest, ABrokenProgramLogsItsThreeLogsAndAborts) {
  // The threadsafe style runs the death statement in a freshly started copy of the test binary
  // rather than in a plain fork of this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern asks for the logs in this order: program, then fragment, whose log must not be
  // empty, then vertex, with the abort message last. Each (.|\n) gap may span lines.
  EXPECT_DEATH(
      {
        auto program = plat::GlProgram::make();
        auto vertex = compiled(GL_VERTEX_SHADER, kVertex);
        auto fragment = compiled(GL_FRAGMENT_SHADER, "void main() { this is not glsl }");
        glAttachShader(program.get(), vertex.get());
        glAttachShader(program.get(), fragment.get());
        plat::linkProgramOrAbort(program, vertex, fragment);
      },
      "Program link log:(.|\n)*Fragment shader compile log: .+(.|\n)*Vertex shader compile log:(.|\n)*Filter "
      "shader link failed");
}

#ifndef NDEBUG
// Only debug builds check the thread, so this test is compiled only when NDEBUG is not defined.
TEST_F(GlObjectTest, UseOffTheGlThreadAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto texture = plat::GlTexture::make();
  plat::GlTexture empty;
  // A check that always answers false makes every guarded GL use look as if it came from another
  // thread.
  plat::setGlThreadCheck([] { return false; });
  EXPECT_EQ(empty.get(), 0u);  // an empty owner touches no GL object
  // Each death statement runs in a child process, so the parent's texture is still intact for the
  // next statement.
  EXPECT_DEATH(texture.get(), "GL object used off the thread that owns the GL context");
  EXPECT_DEATH(plat::GlFramebuffer::make(), "GL object used off the thread that owns the GL context");
  EXPECT_DEATH(texture.reset(), "GL object used off the thread that owns the GL context");
  // Cleared here as well as in TearDown because the texture's destructor runs at the end of the
  // body, before TearDown, and would otherwise meet the failing check.
  plat::setGlThreadCheck(nullptr);
}
#endif

}  // namespace
