/*
 * Builds layer trees and views from small SVG documents and checks layer frames, hit testing, the
 * pixels of a rendered tree, a document view's id index, touch delivery in a path view and
 * snapshot fitting. doc wraps a body in an SVG root and marks the test failed, rather than
 * stopping it, when parsing fails. render draws the document's layer tree into a context of the
 * document's size at scale 1, so pixel coordinates match document units. loop() from the fixture
 * supplies the time and moves queued events forward.
 */
#include <gtest/gtest.h>

#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "pose/svg/SVGDocument.h"
#include "pose/svg/SVGPathElement.h"
#include "pose/svg/views/CALayerWithChildHitTest.h"
#include "pose/svg/views/CAShapeLayerWithHitTest.h"
#include "pose/svg/views/SVGDocumentView.h"
#include "pose/svg/views/SVGLayerBuilder.h"
#include "pose/svg/views/SVGPathView.h"
#include "pose/svg/views/SVGView.h"
#include "pose/svg/views/VXSVGView.h"
#include "support/TestEnvironment.h"

namespace {

std::shared_ptr<pose::svg::SVGDocument> doc(const std::string& body, const std::string& size = "width=\"100\" height=\"100\"") {
  auto d = pose::svg::SVGDocument::documentWithData("<svg xmlns=\"http://www.w3.org/2000/svg\" " + size + ">" + body + "</svg>");
  // EXPECT, not ASSERT, because the helper returns a value, and a caller then receives null.
  EXPECT_TRUE(d);
  return d;
}

// The document's layer tree drawn at scale 1.
std::shared_ptr<plat::Image> render(pose::svg::SVGDocument& d, double now) {
  plat::GraphicsContext ctx(plat::Size{d.width(), d.height()}, 1.0);
  plat::Compositor::drawLayer(ctx.cairo(), *pose::svg::SVGLayerBuilder::layerTree(d), now);
  return ctx.makeImage();
}

class SVGViewsTest : public vxtest::VexloTest {};

}  // namespace

TEST_F(SVGViewsTest, ViewShowsOneDocumentTree) {
  auto d = doc("<rect width=\"10\" height=\"10\"/>");
  pose::svg::SVGView view(d);
  EXPECT_EQ(view.frame(), plat::Rect(0, 0, 100, 100));
  ASSERT_EQ(view.layer().sublayers().size(), 1u);
  // The view's only sublayer is the document's cached tree itself, the same object.
  EXPECT_EQ(view.layer().sublayers()[0], d->cachedLayerTree());
  auto tree = view.layer().sublayers()[0];
  view.setDocument(d);  // the same document: nothing changes
  ASSERT_EQ(view.layer().sublayers().size(), 1u);
  EXPECT_EQ(view.layer().sublayers()[0], tree);
  view.setDocument(nullptr);
  // Clearing the document removes the tree from the view's layer.
  EXPECT_TRUE(view.layer().sublayers().empty());
  EXPECT_FALSE(view.document());
}

TEST_F(SVGViewsTest, LayerFramesLieOnWholePointsInTheirParents) {
  auto d = doc("<g id=\"grp\"><rect id=\"a\" x=\"10.5\" y=\"20\" width=\"5\" height=\"5\"/>"
               "<rect id=\"b\" x=\"30\" y=\"40\" width=\"10\" height=\"10\"/></g><g id=\"empty\"/>");
  auto tree = pose::svg::SVGLayerBuilder::layerTree(*d);
  EXPECT_EQ(tree->bounds(), plat::Rect(0, 0, 100, 100));
  auto group = pose::svg::SVGLayerBuilder::layerWithIdentifier(*d, "grp");
  auto a = pose::svg::SVGLayerBuilder::layerWithIdentifier(*d, "a");
  auto b = pose::svg::SVGLayerBuilder::layerWithIdentifier(*d, "b");
  ASSERT_TRUE(group && a && b);
  // The group spans its children: x from 10 (10.5 rounded down) to 40 and y from 20 to 50, so 10,
  // 20, 30, 30. Rect a runs 10.5 to 15.5 and rounds out to 10..16, so it is 6 wide. Rect b sits at
  // 30 − 10, 40 − 20.
  EXPECT_EQ(group->frame(), plat::Rect(10, 20, 30, 30));
  EXPECT_EQ(a->frame(), plat::Rect(0, 0, 6, 5));
  EXPECT_EQ(b->frame(), plat::Rect(20, 20, 10, 10));
  auto shape = std::dynamic_pointer_cast<pose::svg::CAShapeLayerWithHitTest>(a);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->path().boundingBox(), plat::Rect(0.5, 0, 5, 5)) << "the path is relative to the frame";
  EXPECT_EQ(pose::svg::SVGLayerBuilder::layerWithIdentifier(*d, "empty")->frame(), plat::Rect()) << "no children, no layout";
}

TEST_F(SVGViewsTest, HitTesting) {
  auto d = doc("<g id=\"grp\"><rect id=\"a\" x=\"10\" y=\"10\" width=\"10\" height=\"10\"/>"
               "<circle id=\"c\" cx=\"50\" cy=\"50\" r=\"10\"/></g>");
  auto group = pose::svg::SVGLayerBuilder::layerWithIdentifier(*d, "grp");
  auto circle = pose::svg::SVGLayerBuilder::layerWithIdentifier(*d, "c");
  // Group coordinates: the group's frame starts at (10, 10).
  EXPECT_TRUE(group->containsPoint({5, 5}));
  EXPECT_TRUE(group->containsPoint({40, 40}));
  EXPECT_FALSE(group->containsPoint({25, 5})) << "inside the group's bounds, in no child";
  EXPECT_FALSE(group->containsPoint({-5, 5})) << "outside the group's bounds";
  // Circle layer coordinates: the corner of its box is outside the circle.
  EXPECT_TRUE(circle->containsPoint({10, 10}));
  EXPECT_FALSE(circle->containsPoint({1, 1}));
}

TEST_F(SVGViewsTest, RenderedFillsStrokesGradientsAndOpacity) {
  auto d = doc(
      "<defs><linearGradient id=\"lg\" x1=\"50\" y1=\"0\" x2=\"100\" y2=\"0\">"
      "<stop offset=\"0\" style=\"stop-color:#ff0000\"/><stop offset=\"1\" style=\"stop-color:#0000ff\"/>"
      "</linearGradient></defs>"
      "<rect x=\"0\" y=\"0\" width=\"40\" height=\"40\" fill=\"#00ff00\"/>"
      "<line x1=\"0\" y1=\"60\" x2=\"40\" y2=\"60\" stroke=\"blue\" stroke-width=\"4\"/>"
      "<rect x=\"50\" y=\"0\" width=\"50\" height=\"40\" fill=\"url(#lg)\"/>"
      "<g opacity=\"0.5\"><rect x=\"50\" y=\"50\" width=\"40\" height=\"40\" fill=\"red\"/></g>"
      "<rect x=\"0\" y=\"80\" width=\"10\" height=\"10\" fill=\"url(#missing)\"/>"
      "<rect x=\"20\" y=\"80\" width=\"10\" height=\"10\" fill=\"none\" stroke=\"none\"/>");
  auto img = render(*d, loop().now());
  EXPECT_EQ(img->pixelAt(20, 20), (plat::RGBA8{0, 255, 0, 255}));
  EXPECT_EQ(img->pixelAt(20, 60), (plat::RGBA8{0, 0, 255, 255}));
  // The width-4 stroke centred on y 60 covers 58..62, so y 66 is left transparent.
  EXPECT_EQ(img->pixelAt(20, 66).a, 0);
  // The gradient runs red to blue across the masked rectangle only.
  plat::RGBA8 left = img->pixelAt(52, 20), right = img->pixelAt(97, 20);
  EXPECT_GT(left.r, 200);
  EXPECT_LT(left.b, 50);
  EXPECT_GT(right.b, 200);
  // (75,45) lies below the 40-high rectangle, though still inside the gradient's horizontal span.
  EXPECT_EQ(img->pixelAt(75, 45).a, 0) << "outside the shape the gradient is masked away";
  plat::RGBA8 faded = img->pixelAt(70, 70);
  // The group's 0.5 opacity gives about 128 alpha, while the red channel reads 255.
  EXPECT_NEAR(faded.a, 128, 3);
  EXPECT_EQ(faded.r, 255);
  EXPECT_EQ(img->pixelAt(5, 85), (plat::RGBA8{0, 0, 0, 255})) << "an unknown gradient leaves the black shape";
  // With neither fill nor stroke, nothing is drawn.
  EXPECT_EQ(img->pixelAt(25, 85).a, 0);
}

TEST_F(SVGViewsTest, DocumentViewIndexesLayersById) {
  auto d = doc("<g id=\"g1\"><rect id=\"r1\" width=\"5\" height=\"5\"/></g><rect width=\"1\" height=\"1\"/>");
  pose::svg::SVGDocumentView dv(d);
  EXPECT_EQ(dv.rootLayer()->sublayers().size(), 2u);
  // Only g1 and r1 carry ids, so the index holds two layers, though the root also has the
  // anonymous rect.
  EXPECT_EQ(dv.layersByElementId().size(), 2u);
  // A layer's name is its element's id.
  EXPECT_EQ(dv.layersByElementId().at("r1")->name(), "r1");
}

TEST_F(SVGViewsTest, PathViewReportsEveryPathUnderATouch) {
  // A shared application and a key window are needed to deliver touches. The inner scope lets the
  // window and view go before the last loop advance and before the earlier application is put
  // back.
  auto previousApp = plat::Application::setShared(std::make_shared<plat::Application>());
  {
    auto window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
    window->makeKeyAndVisible();
    auto source = doc("<path id=\"p\" d=\"M 10 10 L 60 10 L 60 60 L 10 60 Z\" fill=\"red\"/>");
    auto element = std::dynamic_pointer_cast<pose::svg::SVGPathElement>(source->children()[0]);
    auto view = std::make_shared<pose::svg::SVGPathView>(*element, true);
    // The frame is the path's box, 10..60 on each axis, which gives 50 by 50.
    EXPECT_EQ(view->frame(), plat::Rect(0, 0, 50, 50));
    // A second, overlapping path in the same document.
    auto second = std::make_shared<pose::svg::SVGPathElement>(view->document().get(), "path");
    pose::svg::SVGPath square;
    square.addRect(plat::Rect(20, 20, 30, 30));
    second->loadPath(&square);
    view->document()->addChild(second);
    struct Recorder : pose::svg::SVGPathViewDelegate {
      std::vector<pose::svg::SVGPathElement*> hits;
      void pathView(pose::svg::SVGPathView&, pose::svg::SVGPathElement& p, const plat::Touch&) override { hits.push_back(&p); }
    } recorder;
    view->setDelegate(&recorder);
    window->addSubview(view);
    window->sendTouches({{0, {30, 30}, plat::TouchPhase::Began}});
    // Advancing the loop after each touch lets the event be handled before the next step.
    loop().advance(0.05);
    window->sendTouches({{0, {30, 30}, plat::TouchPhase::Ended}});
    loop().advance(0);
    ASSERT_EQ(recorder.hits.size(), 2u);
    EXPECT_EQ(recorder.hits[0], view->pathElement().get());
    // The delegate is called once for each path under the touch, in document order: first the
    // view's own path, then the added one.
    EXPECT_EQ(recorder.hits[1], second.get());
    EXPECT_EQ(view->pathElementLayer()->name(), "p");
    int count = 0;
    view->enumerateChildLayersUsingBlock([&](plat::Layer&) { ++count; });
    EXPECT_EQ(count, 3);  // the view's layer, the tree's root, the path's layer
  }
  // Runs any work still queued after the scope closes, before the earlier shared application is
  // restored.
  loop().advance(0);
  plat::Application::setShared(previousApp);
}

TEST_F(SVGViewsTest, SnapshotFitsTheViewBox) {
  auto d = doc("<rect x=\"10\" y=\"10\" width=\"80\" height=\"80\" fill=\"red\"/>",
               "width=\"100\" height=\"100\" viewBox=\"10 10 80 80\"");
  pose::svg::VXSVGView view(d);
  // The image is 100 pixels wide although {50, 50} is passed. The rectangle fills the view box, so
  // the centre is red and the corner pixel falls in a white margin.
  auto img = view.imageWithUIView({50, 50});
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width(), 100);
  EXPECT_EQ(img->pixelAt(50, 50), (plat::RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(img->pixelAt(1, 1), (plat::RGBA8{255, 255, 255, 255})) << "the white margin";
}
