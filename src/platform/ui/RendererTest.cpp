#include "platform/ui/Renderer.h"

#include "platform/ui/DrawingKey.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "testing/ZelvorTest.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

using namespace ui;

// Golden images: src/platform/ui/testdata/<name>.png. To regenerate them after an intended change of the
// renderer, run the test binary with ZELVOR_UPDATE_GOLDENS=1 and look at the new files before committing.

namespace {

class RendererTest : public ZelvorTest {
 protected:
  static std::string goldenPath(const std::string& name) { return std::string(ZELVOR_UI_TESTDATA) + "/" + name + ".png"; }

  // Pixels may differ by a few levels (font rasterisation, library versions), but not in shape.
  void expectMatchesGolden(const platform::Bitmap& actual, const std::string& name) {
    std::string path = goldenPath(name);
    if (std::getenv("ZELVOR_UPDATE_GOLDENS")) {
      ASSERT_TRUE(Renderer::writePng(actual, path));
      return;
    }
    auto golden = Renderer::readPng(path);
    ASSERT_NE(golden, nullptr) << "missing golden " << path;
    ASSERT_EQ(golden->width, actual.width);
    ASSERT_EQ(golden->height, actual.height);
    long off = 0;
    for (int y = 0; y < actual.height; ++y)
      for (int x = 0; x < actual.width; ++x) {
        uint32_t a = actual.pixel(x, y), g = golden->pixel(x, y);
        int worst = 0;
        for (int s = 0; s < 32; s += 8) worst = std::max(worst, std::abs(int((a >> s) & 0xff) - int((g >> s) & 0xff)));
        if (worst > 24) ++off;
      }
    EXPECT_LE(off, long(actual.width) * actual.height / 200) << name << ": " << off << " pixels differ";
  }

  static uint32_t argb(const platform::Bitmap& b, double px, double py) { return b.pixel(int(px), int(py)); }
};

TEST_F(RendererTest, ShapesLayersAlphaTransformsAndClipping) {
  auto root = View::initWithFrame(Rect(0, 0, 160, 120));
  root->setBackgroundColor(Color::whiteColor());

  auto rounded = View::initWithFrame(Rect(10, 10, 60, 40));
  rounded->setBackgroundColor(Color::redColor());
  rounded->layer()->setCornerRadius(10);
  rounded->layer()->setBorderWidth(2);
  rounded->layer()->setBorderColor(Color::blueColor());
  root->addSubview(rounded);

  auto gradient = std::make_shared<GradientLayer>();
  gradient->setFrame(Rect(0, 0, 60, 40));
  gradient->setColors({Color::blackColor(), Color::whiteColor()});
  gradient->setStartPoint({0, 0.5});
  gradient->setEndPoint({1, 0.5});
  auto gradientView = View::initWithFrame(Rect(90, 10, 60, 40));
  gradientView->layer()->addSublayer(gradient);
  root->addSubview(gradientView);

  auto hidden = View::initWithFrame(Rect(10, 60, 20, 20));
  hidden->setBackgroundColor(Color::blackColor());
  hidden->setHidden(true);
  root->addSubview(hidden);

  auto faded = View::initWithFrame(Rect(40, 60, 20, 20));
  faded->setBackgroundColor(Color::greenColor());
  faded->setAlpha(0.5);
  root->addSubview(faded);

  auto clipper = View::initWithFrame(Rect(70, 60, 30, 30));
  clipper->setClipsToBounds(true);
  clipper->setBackgroundColor(Color::yellowColor());
  auto overflow = View::initWithFrame(Rect(15, 15, 40, 40));
  overflow->setBackgroundColor(Color::blueColor());
  clipper->addSubview(overflow);
  root->addSubview(clipper);

  auto rotated = View::initWithFrame(Rect(110, 80, 40, 10));
  rotated->setBackgroundColor(Color::blackColor());
  rotated->setTransform(AffineTransform::makeRotation(M_PI / 2));  // a vertical bar around (130, 85)
  root->addSubview(rotated);

  auto masked = View::initWithFrame(Rect(10, 90, 50, 25));
  masked->setBackgroundColor(Color::fromRgb(0x7b3fe4));
  auto mask = std::make_shared<ShapeLayer>();
  mask->setPath(BezierPath::bezierPathWithRoundedRectByRoundingCornersCornerRadii(
      Rect(0, 0, 50, 25), RectCornerTopLeft | RectCornerTopRight, {12, 12}));
  masked->layer()->setMask(mask);
  root->addSubview(masked);

  auto bmp = Renderer::renderView(*root, 2);
  ASSERT_EQ(bmp->width, 320);
  ASSERT_EQ(bmp->height, 240);
  const uint32_t white = 0xffffffff, red = 0xffff0000, blue = 0xff0000ff, black = 0xff000000;
  EXPECT_EQ(argb(*bmp, 2 * 40, 2 * 30), red);       // inside the rounded rectangle
  EXPECT_EQ(argb(*bmp, 2 * 11, 2 * 11), white);     // its corner is cut
  EXPECT_EQ(argb(*bmp, 2 * 40, 2 * 10 + 1), blue);  // the border
  EXPECT_EQ(argb(*bmp, 2 * 20, 2 * 70), white);     // the hidden view is not drawn
  uint32_t halfGreen = argb(*bmp, 2 * 50, 2 * 70);  // half-transparent green over white
  EXPECT_NEAR(double((halfGreen >> 16) & 0xff), 128, 1);
  EXPECT_EQ((halfGreen >> 8) & 0xff, 0xffu);
  EXPECT_EQ(argb(*bmp, 2 * 95, 2 * 85), blue);      // overflow inside the clipper
  EXPECT_EQ(argb(*bmp, 2 * 105, 2 * 95), white);    // and cut outside it
  EXPECT_EQ(argb(*bmp, 2 * 130, 2 * 70), black);    // the rotated bar stands upright
  EXPECT_EQ(argb(*bmp, 2 * 115, 2 * 85), white);
  EXPECT_EQ(argb(*bmp, 2 * 11, 2 * 91), white);     // the masked top-left corner
  EXPECT_EQ(argb(*bmp, 2 * 11, 2 * 114), 0xff7b3fe4u);  // the unrounded bottom-left corner
  uint32_t left = argb(*bmp, 2 * 91, 2 * 30), right = argb(*bmp, 2 * 149, 2 * 30);
  EXPECT_LT(left & 0xff, 20u);
  EXPECT_GT(right & 0xff, 235u);
  expectMatchesGolden(*bmp, "shapes");
}

TEST_F(RendererTest, TextAndImages) {
  auto root = View::initWithFrame(Rect(0, 0, 200, 120));
  root->setBackgroundColor(Color::whiteColor());
  struct Line {
    const char* text;
    const char* font;
    double size;
    TextAlignment alignment;
    Color color;
  };
  const Line lines[] = {
      {"Left aligned", "HelveticaNeue", 14, TextAlignment::Left, Color::blackColor()},
      {"Centred", "AvenirNext-DemiBold", 16, TextAlignment::Center, Color::fromRgb(0x2a7de1)},
      {"Right", "HelveticaNeue-Light", 14, TextAlignment::Right, Color::redColor()},
      {"A long title that does not fit in its label", "HelveticaNeue", 14, TextAlignment::Left, Color::blackColor()},
  };
  double y = 4;
  for (auto& l : lines) {
    auto label = std::make_shared<Label>(Rect(4, y, 120, 20));
    label->setText(l.text);
    label->setFont(Font::fontWithNameSize(l.font, l.size));
    label->setTextAlignment(l.alignment);
    label->setTextColor(l.color);
    root->addSubview(label);
    y += 22;
  }
  // A 4 x 2 pixel image, left half red, right half blue, shown aspect-fit in a square.
  auto pixels = std::make_shared<platform::Bitmap>();
  pixels->width = 4;
  pixels->height = 2;
  pixels->stride = 16;
  for (int py = 0; py < 2; ++py)
    for (int px = 0; px < 4; ++px) {
      uint32_t c = px < 2 ? 0xffff0000u : 0xff0000ffu;
      pixels->pixels.insert(pixels->pixels.end(), reinterpret_cast<uint8_t*>(&c), reinterpret_cast<uint8_t*>(&c) + 4);
    }
  auto image = std::make_shared<ImageView>(Rect(140, 10, 50, 50));
  image->setImage(std::make_shared<Image>(pixels, 1));
  image->setContentMode(ViewContentMode::ScaleAspectFit);
  image->setBackgroundColor(Color::lightGrayColor());
  root->addSubview(image);

  auto bmp = Renderer::renderView(*root, 2);
  EXPECT_EQ(argb(*bmp, 2 * 145, 2 * 35), 0xffff0000u);  // left half of the fitted image
  EXPECT_EQ(argb(*bmp, 2 * 185, 2 * 35), 0xff0000ffu);  // right half
  EXPECT_EQ(argb(*bmp, 2 * 165, 2 * 15), 0xffaaaaaau);  // letterbox band above the image
  // Some ink in each label's row.
  for (int row = 0; row < 4; ++row) {
    int dark = 0;
    for (int x = 8; x < 2 * 124; ++x)
      for (int yy = 2 * (4 + 22 * row); yy < 2 * (24 + 22 * row); ++yy)
        if (argb(*bmp, x, yy) != 0xffffffffu) ++dark;
    EXPECT_GT(dark, 20) << "row " << row;
  }
  expectMatchesGolden(*bmp, "text");
}

}  // namespace

// Kept drawings: after any change the render must be what drawing the changed tree anew gives, and what
// drawing it without kept drawings gives.
namespace {

std::shared_ptr<Image> picture(uint32_t left, uint32_t right) {
  auto pixels = std::make_shared<platform::Bitmap>();
  pixels->width = 4;
  pixels->height = 2;
  pixels->stride = 16;
  for (int i = 0; i < 8; ++i) {
    uint32_t c = i % 4 < 2 ? left : right;
    pixels->pixels.insert(pixels->pixels.end(), reinterpret_cast<uint8_t*>(&c), reinterpret_cast<uint8_t*>(&c) + 4);
  }
  return std::make_shared<Image>(pixels, 1);
}

// A template image is a shape in the tint colour of its view or an ancestor (a navigation bar's back image),
// the default tint where none is set; an ordinary image keeps its own colours. A change of tint draws it anew.
TEST_F(RendererTest, TemplateImagesShowInTheirTint) {
  auto root = View::initWithFrame(Rect(0, 0, 40, 20));
  root->setBackgroundColor(Color::whiteColor());
  auto original = picture(0xffff0000u, 0x00000000u);
  auto shape = original->imageWithRenderingMode(ImageRenderingMode::AlwaysTemplate);
  auto tinted = std::make_shared<ImageView>(Rect(0, 0, 20, 10));
  tinted->setImage(shape);
  auto bar = View::initWithFrame(Rect(0, 0, 40, 10));
  bar->setTintColor(Color::fromRgb(0x00ff00));
  bar->addSubview(tinted);
  root->addSubview(bar);
  auto plain = std::make_shared<ImageView>(Rect(0, 10, 20, 10));
  plain->setImage(original);
  plain->setTintColor(Color::fromRgb(0x00ff00));
  root->addSubview(plain);
  auto defaultTint = std::make_shared<ImageView>(Rect(20, 10, 20, 10));
  defaultTint->setImage(shape);
  root->addSubview(defaultTint);

  auto bmp = Renderer::renderView(*root, 2);
  EXPECT_EQ(argb(*bmp, 2 * 2, 2 * 5), 0xff00ff00u);   // the shape in the bar's tint
  EXPECT_EQ(argb(*bmp, 2 * 18, 2 * 5), 0xffffffffu);  // clear where the image is clear
  EXPECT_EQ(argb(*bmp, 2 * 2, 2 * 15), 0xffff0000u);  // an ordinary image: its own colour
  EXPECT_EQ(argb(*bmp, 2 * 22, 2 * 15), 0xff007affu); // no tint set: the default one
  bar->setTintColor(Color::fromRgb(0x0000ff));
  bmp = Renderer::renderView(*root, 2);
  EXPECT_EQ(argb(*bmp, 2 * 2, 2 * 5), 0xff0000ffu);
}

struct Scene {
  std::shared_ptr<View> root = View::initWithFrame(Rect(0, 0, 160, 100));
  std::shared_ptr<View> box = View::initWithFrame(Rect(10, 10, 140, 80));
  std::shared_ptr<Label> label = std::make_shared<Label>(Rect(8, 6, 120, 20));
  std::shared_ptr<ImageView> image = std::make_shared<ImageView>(Rect(8, 30, 48, 36));
  Scene() {
    root->setBackgroundColor(Color::whiteColor());
    box->setBackgroundColor(Color::fromRgb(0xeeeeee));
    box->setClipsToBounds(true);
    label->setText("Episode 12");
    label->setFont(Font::fontWithNameSize("HelveticaNeue", 14));
    image->setImage(picture(0xffff0000u, 0xff0000ffu));
    root->addSubview(box);
    box->addSubview(label);
    box->addSubview(image);
  }
};

int largestDifference(const platform::Bitmap& a, const platform::Bitmap& b) {
  if (a.width != b.width || a.height != b.height) return 256;
  int worst = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int s = 0; s < 32; s += 8)
        worst = std::max(worst, std::abs(int((a.pixel(x, y) >> s) & 0xff) - int((b.pixel(x, y) >> s) & 0xff)));
  return worst;
}

}  // namespace

TEST_F(RendererTest, AChangeOfContentRedrawsWhatWasKept) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> change;
  };
  const Case cases[] = {
      {"text", [](Scene& s) { s.label->setText("Episode 13"); }},
      {"text colour", [](Scene& s) { s.label->setTextColor(Color::redColor()); }},
      {"font", [](Scene& s) { s.label->setFont(Font::fontWithNameSize("HelveticaNeue-Bold", 16)); }},
      {"alignment", [](Scene& s) { s.label->setTextAlignment(TextAlignment::Right); }},
      {"enabled", [](Scene& s) { s.label->setEnabled(false); }},
      {"shadow", [](Scene& s) { s.label->setShadowColor(Color::blueColor()); }},
      {"attributed colour",
       [](Scene& s) {
         AttributedString text("Episode 12");
         TextAttributes green;
         green.foregroundColor = Color::fromRgb(0x00aa00);
         text.addAttributesRange(green, 0, 7);
         s.label->setAttributedText(text);
       }},
      {"image", [](Scene& s) { s.image->setImage(picture(0xff00ff00u, 0xffffff00u)); }},
      {"highlighted image",
       [](Scene& s) {
         s.image->setHighlightedImage(picture(0xff000000u, 0xffffffffu));
         s.image->setHighlighted(true);
       }},
      {"content mode", [](Scene& s) { s.image->setContentMode(ViewContentMode::ScaleAspectFit); }},
      {"frame size", [](Scene& s) { s.label->setFrame(Rect(8, 6, 50, 20)); }},
      {"frame moved within a pixel", [](Scene& s) { s.label->setFrame(Rect(8.25, 6.5, 120, 20)); }},
      {"frame moved by whole pixels", [](Scene& s) { s.image->setFrame(Rect(20, 33, 48, 36)); }},
      {"scrolled", [](Scene& s) { s.box->setBounds(Rect(0, 7, 140, 80)); }},
      {"hidden", [](Scene& s) { s.label->setHidden(true); }},
      {"alpha", [](Scene& s) { s.image->setAlpha(0.5); }},
      {"transform", [](Scene& s) { s.label->setTransform(AffineTransform::makeRotation(0.3)); }},
      {"scale transform", [](Scene& s) { s.image->setTransform(AffineTransform::makeScale(1.5, 1.5)); }},
      {"background colour", [](Scene& s) { s.box->setBackgroundColor(Color::fromRgb(0x336699)); }},
      {"subview added",
       [](Scene& s) {
         auto extra = std::make_shared<Label>(Rect(70, 40, 60, 20));
         extra->setText("New");
         s.box->addSubview(extra);
       }},
      {"subview removed", [](Scene& s) { s.image->removeFromSuperview(); }},
      {"subview order", [](Scene& s) { s.box->sendSubviewToBack(s.image); s.image->setFrame(Rect(8, 8, 48, 36)); }},
      {"box moved by whole pixels", [](Scene& s) { s.box->setFrame(Rect(4, 13, 140, 80)); }},
      {"box moved within a pixel", [](Scene& s) { s.box->setFrame(Rect(10.25, 10.5, 140, 80)); }},
      {"box alpha", [](Scene& s) { s.box->setAlpha(0.5); }},
      {"box background", [](Scene& s) { s.box->setBackgroundColor(Color::colorWithRedGreenBlueAlpha(0, 0, 1, 0.5)); }},
  };
  for (const auto& c : cases) {
    Scene kept;
    auto before = Renderer::renderView(*kept.root, 2);
    // Drawn again from what was kept: the label's and the picture's drawings, then the whole box.
    Renderer::renderView(*kept.root, 2);
    Renderer::renderView(*kept.root, 2);
    c.change(kept);
    auto after = Renderer::renderView(*kept.root, 2);
    // The changed box held still: it is kept anew, then composited again.
    auto keptAgain = Renderer::renderView(*kept.root, 2);
    auto fromKept = Renderer::renderView(*kept.root, 2);

    Scene fresh;
    c.change(fresh);
    auto anew = Renderer::renderView(*fresh.root, 2);
    auto anewAgain = Renderer::renderView(*fresh.root, 2);
    auto anewFromKept = Renderer::renderView(*fresh.root, 2);
    Renderer::setKeepsDrawings(false);
    Scene direct;
    c.change(direct);
    auto drawn = Renderer::renderView(*direct.root, 2);
    Renderer::setKeepsDrawings(true);

    EXPECT_GT(largestDifference(*before, *after), 24) << c.name << ": the change is not visible";
    EXPECT_EQ(largestDifference(*after, *anew), 0) << c.name;
    EXPECT_EQ(largestDifference(*keptAgain, *anewAgain), 0) << c.name;
    EXPECT_EQ(largestDifference(*fromKept, *anewFromKept), 0) << c.name;
    // Composited whole, a kept drawing is the same wherever it lands; drawing a scaled picture directly
    // rounds its fixed-point sampling a little differently at each position.
    EXPECT_LE(largestDifference(*after, *drawn), 2) << c.name;
    EXPECT_LE(largestDifference(*fromKept, *drawn), 2) << c.name;
  }
}

namespace {

// Fills its bounds blue and counts how often it was drawn.
class CountingView : public View {
 public:
  using View::View;
  void drawRect(const Rect&, GraphicsContext& context) override {
    ++draws;
    context.setFillColor(Color::blueColor());
    context.fillRect(bounds());
  }
  int draws = 0;
};

std::shared_ptr<Image> solid(uint32_t argb, int w = 4, int h = 4) {
  auto pixels = std::make_shared<platform::Bitmap>();
  pixels->width = w;
  pixels->height = h;
  pixels->stride = w * 4;
  for (int i = 0; i < w * h; ++i)
    pixels->pixels.insert(pixels->pixels.end(), reinterpret_cast<uint8_t*>(&argb), reinterpret_cast<uint8_t*>(&argb) + 4);
  return std::make_shared<Image>(pixels, 1);
}

}  // namespace

TEST_F(RendererTest, ViewsHiddenUnderAnOpaqueCoverAreLeftOutAndNothingElse) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<View>()> cover;  // laid over a 100x80 root
    bool underShows;
  };
  auto colored = [](Rect frame, Color color) {
    auto v = View::initWithFrame(frame);
    v->setBackgroundColor(color);
    return v;
  };
  auto imageView = [](Rect frame, std::shared_ptr<Image> image, ViewContentMode mode) {
    auto v = std::make_shared<ImageView>(frame);
    v->setImage(std::move(image));
    v->setContentMode(mode);
    return v;
  };
  const Rect whole(0, 0, 100, 80);
  const Case cases[] = {
      {"opaque background", [&] { return colored(whole, Color::redColor()); }, false},
      {"larger than the screen", [&] { return colored(Rect(-10, -10, 130, 100), Color::redColor()); }, false},
      {"opaque picture filling", [&] { return imageView(whole, solid(0xffff0000u), ViewContentMode::ScaleToFill); }, false},
      {"opaque picture aspect-filling",
       [&] { return imageView(whole, solid(0xffff0000u, 8, 2), ViewContentMode::ScaleAspectFill); }, false},
      {"clear container of an opaque cover",
       [&] {
         auto box = View::initWithFrame(whole);
         box->addSubview(colored(Rect(-5, -5, 110, 90), Color::redColor()));
         return box;
       },
       false},
      {"half-transparent background", [&] { return colored(whole, Color::colorWithRedGreenBlueAlpha(1, 0, 0, 0.5)); }, true},
      {"view alpha",
       [&] {
         auto v = colored(whole, Color::redColor());
         v->setAlpha(0.5);
         return v;
       },
       true},
      {"hidden", [&] {
         auto v = colored(whole, Color::redColor());
         v->setHidden(true);
         return v;
       },
       true},
      {"one point short of an edge", [&] { return colored(Rect(0, 0, 100, 79), Color::redColor()); }, true},
      {"rounded corners",
       [&] {
         auto v = colored(whole, Color::redColor());
         v->layer()->setCornerRadius(8);
         return v;
       },
       true},
      {"rotated", [&] {
         auto v = colored(whole, Color::redColor());
         v->setTransform(AffineTransform::makeRotation(0.2));
         return v;
       },
       true},
      {"picture with a transparent pixel",
       [&] {
         auto image = solid(0xffff0000u);
         auto pixels = std::make_shared<platform::Bitmap>(*image->bitmap());
         pixels->pixels[3] = 0x80;
         return imageView(whole, std::make_shared<Image>(pixels, 1), ViewContentMode::ScaleToFill);
       },
       true},
      {"opaque picture aspect-fitting",
       [&] { return imageView(whole, solid(0xffff0000u, 8, 2), ViewContentMode::ScaleAspectFit); }, true},
      {"clear container of a partial cover",
       [&] {
         auto box = View::initWithFrame(whole);
         box->addSubview(colored(Rect(0, 0, 100, 40), Color::redColor()));
         return box;
       },
       true},
  };
  for (const auto& c : cases) {
    auto root = View::initWithFrame(whole);
    root->setBackgroundColor(Color::whiteColor());
    auto under = std::make_shared<CountingView>(whole);
    root->addSubview(under);
    auto cover = c.cover();
    root->addSubview(cover);
    auto bmp = Renderer::renderView(*root, 2);
    EXPECT_EQ(under->draws > 0, c.underShows) << c.name;
    if (!c.underShows) {
      // What shows is the cover alone, edge to edge.
      for (auto [x, y] : {std::pair{0, 0}, {199, 0}, {0, 159}, {199, 159}, {100, 80}})
        EXPECT_EQ(bmp->pixel(x, y), 0xffff0000u) << c.name << " at " << x << "," << y;
    }
  }
}

namespace {

// Draws a square its key names, spilling well past its bounds so that its own drawing is never kept: it is
// drawn each time the tree around it is drawn in place, and only then.
class SpillingSquare : public View {
 public:
  using View::View;
  void drawRect(const Rect&, GraphicsContext& context) override {
    ++draws;
    context.setFillColor(color);
    context.fillRect(bounds().insetBy(-6, -6));
  }
  bool drawingKey(DrawingKey& key) const override {
    key.add(color);
    return true;
  }
  Color color = Color::blueColor();
  int draws = 0;
};

}  // namespace

TEST_F(RendererTest, AKeptSubtreeIsDrawnAgainOnlyWhenWhatItShowsChanged) {
  struct Tree {
    std::shared_ptr<View> root = View::initWithFrame(Rect(0, 0, 120, 100));
    std::shared_ptr<View> box = View::initWithFrame(Rect(10, 10, 80, 60));
    std::shared_ptr<SpillingSquare> square = std::make_shared<SpillingSquare>(Rect(20, 20, 30, 20));
    Tree() {
      root->setBackgroundColor(Color::whiteColor());
      box->setBackgroundColor(Color::fromRgb(0xeeeeee));
      box->addSubview(square);
      root->addSubview(box);
    }
  };
  struct Step {
    const char* name;
    std::function<void(Tree&)> change;
    // The square's drawings in each render after the change. Drawn in place it is drawn twice when its own
    // drawing is tried for keeping first (a new key or pixel phase), once otherwise; once when its tree is kept.
    std::vector<int> draws;
  };
  const Step steps[] = {
      // In place until the box was drawn once (it has no drawing of its own) and held still, then kept once,
      // then composited.
      {"first renders", [](Tree&) {}, {2, 1, 1, 0, 0}},
      {"moved by whole pixels", [](Tree& t) { t.box->setFrame(Rect(14, 5, 80, 60)); }, {0, 0}},
      {"faded", [](Tree& t) { t.box->setAlpha(0.5); }, {0, 0}},
      {"opaque again", [](Tree& t) { t.box->setAlpha(1); }, {0}},
      {"content changed", [](Tree& t) { t.square->color = Color::redColor(); }, {2, 1, 0}},
      {"subview moved", [](Tree& t) { t.square->setFrame(Rect(24, 20, 30, 20)); }, {1, 1, 0}},
      // Off whole pixels the box's edges blend with what is under it: drawn in place.
      {"moved within a pixel", [](Tree& t) { t.box->setFrame(Rect(14.25, 5, 80, 60)); }, {2, 1}},
      {"back on whole pixels", [](Tree& t) { t.box->setFrame(Rect(14, 5, 80, 60)); }, {0}},
      {"subview hidden", [](Tree& t) { t.square->setHidden(true); }, {0, 0, 0}},
      {"subview shown", [](Tree& t) { t.square->setHidden(false); }, {2, 1, 0}},
      {"hidden", [](Tree& t) { t.box->setHidden(true); }, {0, 0}},
      {"shown", [](Tree& t) { t.box->setHidden(false); }, {1, 1, 0}},  // what a render left out was let go of
  };
  Tree kept, direct;  // the second drawn with nothing kept, to compare with
  for (const auto& step : steps) {
    step.change(kept);
    step.change(direct);
    for (size_t i = 0; i < step.draws.size(); ++i) {
      int before = kept.square->draws;
      auto frame = Renderer::renderView(*kept.root, 2);
      EXPECT_EQ(kept.square->draws - before, step.draws[i]) << step.name << ", render " << i + 1;
      Renderer::setKeepsDrawings(false);
      auto drawn = Renderer::renderView(*direct.root, 2);
      Renderer::setKeepsDrawings(true);
      EXPECT_EQ(largestDifference(*frame, *drawn), 0) << step.name << ", render " << i + 1;
    }
  }
}

TEST_F(RendererTest, BackgroundsUnderOpaqueSubviewsShowWhereNothingCoversThem) {
  // A white root under a cover that must not count as opaque at (98, 2), near the top-right corner: the root's
  // white shows there, alone or under the cover.
  struct Case {
    const char* name;
    std::function<std::shared_ptr<View>()> cover;
  };
  auto red = [](Rect frame) {
    auto v = View::initWithFrame(frame);
    v->setBackgroundColor(Color::redColor());
    return v;
  };
  const Case cases[] = {
      {"opaque beside the point", [&] { return red(Rect(0, 0, 50, 40)); }},
      {"half transparent", [&] {
         auto v = red(Rect(0, 0, 100, 40));
         v->setAlpha(0.5);
         return v;
       }},
      {"cut by a clipping container", [&] {
         auto clip = View::initWithFrame(Rect(0, 0, 50, 40));
         clip->setClipsToBounds(true);
         clip->addSubview(red(Rect(0, 0, 100, 40)));
         return clip;
       }},
      {"rounded", [&] {
         auto v = red(Rect(0, 0, 100, 40));
         v->layer()->setCornerRadius(30);
         return v;
       }},
      {"turned", [&] {
         auto v = red(Rect(0, 0, 100, 40));
         v->setTransform(AffineTransform::makeRotation(0.3));
         return v;
       }},
      {"translucent colour", [&] {
         auto v = red(Rect(0, 0, 100, 40));
         v->setBackgroundColor(Color::colorWithRedGreenBlueAlpha(1, 0, 0, 0.5));
         return v;
       }},
  };
  for (const auto& c : cases) {
    auto root = View::initWithFrame(Rect(0, 0, 100, 40));
    root->setBackgroundColor(Color::whiteColor());
    root->addSubview(c.cover());
    auto frame = Renderer::renderView(*root, 2);
    Renderer::setKeepsDrawings(false);
    auto direct = Renderer::renderView(*root, 2);
    Renderer::setKeepsDrawings(true);
    EXPECT_EQ(largestDifference(*frame, *direct), 0) << c.name;
    EXPECT_NE(frame->pixel(2 * 98, 2 * 2) & 0xff, 0u) << c.name;  // white, or red over white: never bare
    EXPECT_EQ(frame->pixel(2 * 98, 2 * 2) >> 24, 0xffu) << c.name;
  }
}

TEST_F(RendererTest, AFrameDrawnIntoTheLastOnesPixelsStartsClearAndAHeldFrameIsLeftAlone) {
  auto opaque = View::initWithFrame(Rect(0, 0, 40, 30));
  opaque->setBackgroundColor(Color::redColor());
  auto clear = View::initWithFrame(Rect(0, 0, 40, 30));
  auto dot = View::initWithFrame(Rect(10, 10, 5, 5));
  dot->setBackgroundColor(Color::blueColor());
  clear->addSubview(dot);

  Renderer::renderView(*opaque, 2);  // let go of at once: its pixels are drawn into next
  auto held = Renderer::renderView(*clear, 2);
  EXPECT_EQ(held->pixel(0, 0), 0u);  // not the red of the frame before
  EXPECT_EQ(held->pixel(2 * 12, 2 * 12), 0xff0000ffu);
  auto next = Renderer::renderView(*opaque, 2);
  EXPECT_NE(next.get(), held.get());
  EXPECT_EQ(held->pixel(0, 0), 0u);  // the frame still held is not drawn into
  EXPECT_EQ(next->pixel(0, 0), 0xffff0000u);
}

// An image view's picture is kept at once where drawing it again costs much more than compositing it: a small
// picture, or an image scaled down. A picture over half the frame of an image not scaled down (a splash scaled up
// to the screen) is drawn from the image until it has held still over many renders (a background under a list
// that scrolls), so that a picture shown only a few times is never copied. Pixels the image's owner changes in
// place show on the next frame only while the picture is drawn from the image.
TEST_F(RendererTest, ALargePictureIsKeptOnlyOnceItHeldStill) {
  struct Case {
    const char* name;
    Rect frame;
    int imageWidth, imageHeight;
    bool keptAtOnce;
  };
  const Case cases[] = {
      {"small picture of an image scaled up", Rect(10, 10, 40, 30), 20, 15, true},
      {"small picture of an image scaled down", Rect(10, 10, 40, 30), 160, 120, true},
      {"whole frame, image scaled up", Rect(0, 0, 100, 80), 180, 144, false},
      {"whole frame, image at the frame's pixels", Rect(0, 0, 100, 80), 200, 160, false},
      {"whole frame, image scaled down", Rect(0, 0, 100, 80), 300, 240, true},
      {"half the frame, image scaled up", Rect(0, 0, 100, 40), 100, 40, false},
      {"under half the frame, image scaled up", Rect(0, 0, 100, 39), 100, 39, true},
  };
  for (const auto& c : cases) {
    auto pixels = std::make_shared<platform::Bitmap>();
    pixels->width = c.imageWidth;
    pixels->height = c.imageHeight;
    pixels->stride = c.imageWidth * 4;
    pixels->pixels.resize(size_t(pixels->stride) * size_t(c.imageHeight));
    auto paint = [&](uint32_t colour) {
      for (size_t i = 0; i < pixels->pixels.size(); i += 4) std::memcpy(&pixels->pixels[i], &colour, 4);
    };
    paint(0xffff0000u);
    auto root = View::initWithFrame(Rect(0, 0, 100, 80));
    auto view = std::make_shared<ImageView>(c.frame);
    view->setImage(std::make_shared<Image>(pixels, 1));
    root->addSubview(view);
    auto shown = [&] { return argb(*Renderer::renderView(*root, 2), 2 * c.frame.midX(), 2 * c.frame.midY()); };
    EXPECT_EQ(shown(), 0xffff0000u) << c.name;
    paint(0xff0000ffu);  // the same image, its pixels changed behind the view's back
    EXPECT_EQ(shown(), c.keptAtOnce ? 0xffff0000u : 0xff0000ffu) << c.name;
    if (c.keptAtOnce) continue;
    for (int i = 0; i < 60; ++i) shown();  // a second of renders at 60 a second
    paint(0xff00ff00u);
    EXPECT_EQ(shown(), 0xff0000ffu) << c.name << ": kept once it held still";
    // A change of image starts the wait again.
    pixels = std::make_shared<platform::Bitmap>(*pixels);
    view->setImage(std::make_shared<Image>(pixels, 1));
    EXPECT_EQ(shown(), 0xff00ff00u) << c.name;
    paint(0xffffffffu);
    EXPECT_EQ(shown(), 0xffffffffu) << c.name << ": the new image is not kept at once";
  }
}
