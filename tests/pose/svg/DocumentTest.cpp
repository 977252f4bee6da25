/*
 * Parses small SVG documents, built from strings or from files in a temporary folder, and checks
 * the element tree, root size and view box, shape styling, gradients, rejection of bad input and
 * how image elements load. svg wraps a body in a root carrying the SVG and xlink namespaces, so a
 * body alone makes a valid document. child fetches a typed child by index and gives null for a
 * missing index or a different type, so tests can ASSERT on the result. The image tests load their
 * document from a path, so relative hrefs resolve against its folder.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/gfx/Image.h"
#include "platform/store/AtomicFile.h"
#include "pose/svg/SVGCircleElement.h"
#include "pose/svg/SVGDefsElement.h"
#include "pose/svg/SVGDocument.h"
#include "pose/svg/SVGGradientElement.h"
#include "pose/svg/SVGGradientStop.h"
#include "pose/svg/SVGGroupElement.h"
#include "pose/svg/SVGImageElement.h"
#include "pose/svg/SVGPathElement.h"
#include "pose/svg/SVGRectElement.h"
#include "support/TestEnvironment.h"

namespace {

// The default width carries a px unit and the height is bare, so every document that keeps these
// defaults reads both forms.
std::string svg(const std::string& body, const std::string& rootAttributes = "width=\"200px\" height=\"100\"") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " + rootAttributes +
         ">" + body + "</svg>";
}

template <typename T>
std::shared_ptr<T> child(const pose::svg::SVGElement& e, size_t i) {
  // Checked first, so an out-of-range index gives null instead of reading past the end of the
  // list.
  if (i >= e.children().size()) return nullptr;
  return std::dynamic_pointer_cast<T>(e.children()[i]);
}

}  // namespace

TEST(SVGDocument, RootAttributes) {
  struct Case {
    const char* attrs;
    float w, h;
    plat::Rect viewBox;
  } cases[] = {{"", 100, 100, {}},
               {"width=\"20px\" height=\"50%\" viewBox=\"1 2 30 40\"", 20, 50, {1, 2, 30, 40}},
               {"viewBox=\"1,2,30,40\"", 100, 100, {}},
               {"viewBox=\"1  2 30 40\"", 100, 100, {1, 0, 2, 30}},
               {"viewBox=\"1 2\"", 100, 100, {}}};
  // Width and height default to 100, "20px" reads as 20 and "50%" as 50. The view box needs four
  // space-separated numbers: commas or fewer numbers leave it empty. With a doubled space the
  // empty field reads as 0, so "1  2 30 40" gives 1, 0, 2, 30.
  for (const auto& c : cases) {
    auto doc = pose::svg::SVGDocument::documentWithData(svg("", c.attrs));
    ASSERT_TRUE(doc) << c.attrs;
    EXPECT_EQ(doc->width(), c.w) << c.attrs;
    EXPECT_EQ(doc->height(), c.h) << c.attrs;
    EXPECT_EQ(doc->viewBoxFrame(), c.viewBox) << c.attrs;
  }
}

TEST(SVGDocument, ElementTreeTitlesAndGroups) {
  auto doc = pose::svg::SVGDocument::documentWithData(svg(
      "<title>Pose</title><desc>ignored</desc><description>About</description>"
      "<g id=\"outer\" fill=\"blue\" opacity=\"0.5\"><g opacity=\"0.3\"><rect width=\"1\" height=\"1\"/></g>"
      "<rect id=\"r\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/><text>skipped <rect/></text></g>"
      "<g><title>inner</title></g><unknown><rect/></unknown><defs><rect/></defs>"));
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->title(), "Pose");
  EXPECT_EQ(doc->desc(), "About");
  ASSERT_TRUE(doc->defs());
  // The desc element is dropped and the description element supplies desc(). The text element, the
  // unknown element and their rect children make no children.
  ASSERT_EQ(doc->children().size(), 5u);  // title, description, g, g, defs
  auto outer = child<pose::svg::SVGGroupElement>(*doc, 2);
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer->identifier(), "outer");
  EXPECT_FLOAT_EQ(outer->opacity(), 0.5f);
  ASSERT_TRUE(outer->attributes());
  EXPECT_EQ(outer->attributes()->at("fill"), "blue");
  ASSERT_EQ(outer->children().size(), 2u);
  auto inner = child<pose::svg::SVGGroupElement>(*outer, 0);
  ASSERT_TRUE(inner);
  EXPECT_FALSE(inner->attributes()) << "a group with only an opacity has no attributes";
  // Only the direct parent group counts: the inner rect inherits nothing, the outer one is blue.
  auto innerRect = child<pose::svg::SVGRectElement>(*inner, 0);
  auto rect = child<pose::svg::SVGRectElement>(*outer, 1);
  ASSERT_TRUE(innerRect && rect);
  EXPECT_EQ(innerRect->fillColor(), (pose::svg::SVGColor{0, 0, 0, 255}));
  EXPECT_EQ(rect->fillColor(), (pose::svg::SVGColor{0, 0, 255, 255}));
  EXPECT_EQ(rect->path().boundingBox(), plat::Rect(1, 2, 3, 4));
  EXPECT_EQ(rect->parent(), outer.get());
  // Groups with an id are indexed by it. The inner group and the group that holds only a title
  // have no id and are the two anonymous ones.
  EXPECT_EQ(doc->graphicsGroups().count("outer"), 1u);
  EXPECT_EQ(doc->anonymousGraphicsGroups().size(), 2u);
  // The walk visits drawable elements only, in pre-order.
  std::vector<std::string> seen;
  doc->applyAggregator([&](pose::svg::SVGElement& e) { seen.push_back(e.localName()); });
  // The rect inside defs is not part of the walk, so only the two rects in the outer groups
  // appear.
  EXPECT_EQ(seen, (std::vector<std::string>{"g", "g", "rect", "rect", "g"}));
}

TEST(SVGDocument, ShapeAttributes) {
  plat::LogCapture log;
  // The class rule comes from the CDATA style sheet. The second path sets fill three ways (class
  // red, attribute green, style blue) to show their precedence.
  auto doc = pose::svg::SVGDocument::documentWithData(svg(
      "<style><![CDATA[ .hot{fill:red;stroke-width:3} ]]></style>"
      "<path class=\"hot\" d=\"M0 0 L10 10\"/>"
      "<path class=\"hot\" fill=\"green\" style=\"fill: #0000ff\" d=\"M0 0 L1 1\"/>"
      "<rect fill=\"none\" stroke=\"black\" width=\"2\" height=\"2\"/>"
      "<rect fill=\"url(#grad)\" stroke-opacity=\"0.5\" stroke=\"red\" rx=\"3\" width=\"9\" height=\"9\"/>"
      "<circle r=\"5\" cx=\"10\" cy=\"10\" fill-opacity=\"0.5\"/>"));
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->children().size(), 5u);
  auto hot = child<pose::svg::SVGPathElement>(*doc, 0);
  EXPECT_EQ(hot->fillColor(), (pose::svg::SVGColor{255, 0, 0, 255}));
  EXPECT_EQ(hot->strokeWidth(), 3);
  EXPECT_EQ(hot->styleClass(), "hot");
  auto styled = child<pose::svg::SVGPathElement>(*doc, 1);
  EXPECT_EQ(styled->fillColor(), (pose::svg::SVGColor{0, 0, 255, 255})) << "style beats class beats attribute";
  auto outlined = child<pose::svg::SVGRectElement>(*doc, 2);
  EXPECT_EQ(outlined->fillType(), pose::svg::SVGShapeElement::kFillNone);
  EXPECT_EQ(outlined->strokeWidth(), 1) << "a stroke colour without width is 1 wide";
  EXPECT_TRUE(outlined->strokeCG());
  auto graded = child<pose::svg::SVGRectElement>(*doc, 3);
  EXPECT_EQ(graded->fillType(), pose::svg::SVGShapeElement::kFillGradient);
  EXPECT_EQ(graded->fillId(), "grad");
  // stroke-opacity 0.5 times 255 is 127.5, and the expected 127 shows the alpha is cut down, not
  // rounded.
  EXPECT_EQ(graded->strokeColor().a, 127);
  EXPECT_TRUE(graded->path().isEmpty()) << "rx without ry draws nothing";
  // The warning for the rx-without-ry corner is caught by the LogCapture set up at the start of
  // the test.
  EXPECT_TRUE(log.contains("Unsupported corner-radius configuration"));
  auto circle = child<pose::svg::SVGCircleElement>(*doc, 4);
  EXPECT_EQ(circle->r(), 5);
  EXPECT_EQ(circle->fillColor().a, 127);
  // A radius of 5 gives a path 10 wide.
  EXPECT_NEAR(circle->path().boundingBox().width(), 10, 1e-6);
}

TEST(SVGDocument, GradientsAndStops) {
  // One stop stands before any gradient and one after the defs. Gradient g keeps only its own two
  // stops, and the radialGradient r, read last, takes the trailing stop.
  auto doc = pose::svg::SVGDocument::documentWithData(svg(
      "<stop offset=\"9\"/>"
      "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" y2=\"5\">"
      "<stop offset=\"0\" style=\"stop-color:#00ff00;stop-opacity:0.5\"/>"
      "<stop offset=\"50%\" stop-color=\"red\"/></linearGradient>"
      "<radialGradient id=\"r\"/></defs><stop offset=\"1\" style=\"stop-color:blue\"/>"));
  ASSERT_TRUE(doc);
  auto g = doc->fillForId("g");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->startPoint(), plat::Point(0, 0));
  // x2 is absent and the end x reads 1, so a missing x2 defaults to 1, while the given y2 of 5 is
  // kept.
  EXPECT_EQ(g->endPoint(), plat::Point(1, 5));
  ASSERT_EQ(g->stops().size(), 2u);  // the stray stop after the defs joined the last gradient read
  // stop-opacity 0.5 is folded into the colour's alpha as well, giving 127 from 255.
  EXPECT_EQ(g->stops()[0]->stopColor(), (pose::svg::SVGColor{0, 255, 0, 127}));
  EXPECT_FLOAT_EQ(g->stops()[0]->stopOpacity(), 0.5f);
  EXPECT_EQ(g->stops()[1]->stopColor(), (pose::svg::SVGColor{0, 0, 0, 0})) << "plain stop attributes are not read";
  // The "50%" offset is read as its bare number, 50, not as 0.5.
  EXPECT_FLOAT_EQ(g->stops()[1]->offset(), 50);
  auto r = doc->fillForId("r");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->stops().size(), 1u);
  // locations() is read before stops() is checked because building the colours empties the stop
  // list, so the order of these calls matters.
  auto locations = g->locations();
  EXPECT_EQ(locations, (std::vector<double>{0, 50}));
  EXPECT_TRUE(g->stops().empty()) << "stops are let go once the colours are built";
  EXPECT_EQ(g->colors().size(), 2u);
}

TEST(SVGDocument, BadDocuments) {
  plat::LogCapture log;
  // No SVG namespace: an empty document.
  auto plain = pose::svg::SVGDocument::documentWithData("<svg width=\"5\"><rect width=\"1\" height=\"1\"/></svg>");
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->children().empty());
  EXPECT_EQ(plain->width(), 100);
  // A nested <svg> is not its own child.
  auto nested = pose::svg::SVGDocument::documentWithData(svg("<svg width=\"7\"><rect/></svg>"));
  ASSERT_TRUE(nested);
  for (const auto& c : nested->children()) EXPECT_NE(c.get(), nested.get());
  // The nested root's width of 7 replaces the outer root's 200.
  EXPECT_EQ(nested->width(), 7);
  // Cut short or malformed: no document.
  EXPECT_FALSE(pose::svg::SVGDocument::documentWithData(svg("<rect/>").substr(0, 60)));
  // The unclosed g makes the XML malformed, so no document is returned.
  EXPECT_FALSE(pose::svg::SVGDocument::documentWithData("<svg><g></svg>"));
  EXPECT_FALSE(pose::svg::SVGDocument::documentWithData(""));
  EXPECT_FALSE(pose::svg::SVGDocument::documentWithContentsOfFile("/nonexistent.svg"));
}

TEST(SVGDocument, ImagesLoadOnlyFromTheDocumentsFolder) {
  vxtest::TempDir dir;
  ASSERT_TRUE(plat::makeDirectories(dir.file("pose")));
  auto pic = plat::Image::create(3, 2);
  ASSERT_TRUE(pic->savePNG(dir.file("pose/pic.png")).ok());
  ASSERT_TRUE(pic->savePNG(dir.file("outside.png")).ok());
  // Only pic.png lies in the document's own folder. The other four hrefs reach a parent folder, an
  // absolute path, a file URL and an http URL.
  ASSERT_TRUE(plat::writeFileAtomically(
      dir.file("pose/doc.svg"),
      svg("<image href=\"pic.png\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"
          "<image xlink:href=\"../outside.png\"/><image href=\"" + dir.file("outside.png") + "\"/>"
          "<image href=\"file://" + dir.file("outside.png") + "\"/><image href=\"http://127.0.0.1:1/x.png\"/>")).ok());
  auto doc = pose::svg::SVGDocument::documentWithContentsOfFile(dir.file("pose/doc.svg"));
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->children().size(), 5u);
  auto first = child<pose::svg::SVGImageElement>(*doc, 0);
  ASSERT_TRUE(first->image());
  EXPECT_EQ(first->image()->width(), 3);
  EXPECT_EQ(first->x(), 1);
  // The height comes from the attribute (4), not from the picture's 2 pixel rows.
  EXPECT_EQ(first->height(), 4);
  EXPECT_EQ(child<pose::svg::SVGImageElement>(*doc, 1)->href(), "../outside.png") << "prefixed attributes by local name";
  for (size_t i = 1; i < 5; ++i) EXPECT_FALSE(child<pose::svg::SVGImageElement>(*doc, i)->image()) << i;
}

TEST(SVGDocument, ImagesNamingOneFileShareOneCopy) {
  vxtest::TempDir dir;
  ASSERT_TRUE(plat::Image::create(40, 30)->savePNG(dir.file("big.png")).ok());
  std::string body;
  for (int i = 0; i < 60; ++i) body += "<image href=\"big.png\" width=\"40\" height=\"30\"/>";
  ASSERT_TRUE(plat::writeFileAtomically(dir.file("doc.svg"), svg(body)).ok());
  auto doc = pose::svg::SVGDocument::documentWithContentsOfFile(dir.file("doc.svg"));
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->children().size(), 60u);
  auto first = child<pose::svg::SVGImageElement>(*doc, 0)->image();
  ASSERT_TRUE(first);
  // Each element holds the very same image pointer as the first.
  for (size_t i = 1; i < 60; ++i) EXPECT_EQ(child<pose::svg::SVGImageElement>(*doc, i)->image(), first) << i;
  // The store read the file once: bytesRead equals one file's size, not sixty times it.
  EXPECT_EQ(doc->imageStore().bytesRead(), plat::readFile(dir.file("big.png"))->size());
}

TEST(SVGDocument, ImagesStopAtTheDocumentsLimits) {
  vxtest::TempDir dir;
  for (const char* name : {"a.png", "b.png", "c.png"})
    ASSERT_TRUE(plat::Image::create(10, 10)->savePNG(dir.file(name)).ok());
  // All three PNGs are 10 by 10, so they share one size, and the byte limits below are whole
  // multiples of it.
  const uint64_t fileSize = plat::readFile(dir.file("a.png"))->size();
  ASSERT_TRUE(plat::writeFileAtomically(
      dir.file("doc.svg"), svg("<image href=\"a.png\"/><image href=\"b.png\"/><image href=\"c.png\"/>")).ok());
  struct Case {
    uint64_t maxBytes, maxPixels;
    std::vector<bool> shown;
  } cases[] = {{3 * fileSize, 300, {true, true, true}},
               {2 * fileSize, 300, {true, true, false}},   // the third file is not read
               {3 * fileSize, 250, {true, true, false}}};  // the third picture is not kept
  // Each picture is 100 pixels, so a pixel limit of 300 keeps three and 250 keeps two. A byte
  // limit of two files stops the third read.
  for (const auto& c : cases) {
    // The sum only labels the case in failure output.
    SCOPED_TRACE(c.maxBytes + c.maxPixels);
    // The document is made empty so the limits are on its image store before parseFileAtPath reads
    // the images.
    auto doc = std::make_shared<pose::svg::SVGDocument>();
    doc->imageStore().setLimits(c.maxBytes, c.maxPixels);
    ASSERT_TRUE(doc->parseFileAtPath(dir.file("doc.svg")));
    ASSERT_EQ(doc->children().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(child<pose::svg::SVGImageElement>(*doc, i)->image() != nullptr, c.shown[i]) << i;
  }
}
