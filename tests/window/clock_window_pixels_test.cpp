// The face's pixels against the rules of its looks, on the offscreen platform.
#include <QPalette>

#include "caption_box.h"
#include "jpeg_picture.h"
#include "window_fixture.h"

namespace tarvello::support {
namespace {

// Compares the window's picture pixel by pixel with geometry and colours written down here. The
// frame tables give each lamp's outer rectangle in window coordinates, the fixture's helpers check
// a bevel or a sunken edge, and a test that needs a time shows it before it grabs the picture.
// Window coordinates index the image directly, which holds only while one layout pixel is one
// device pixel. The picture is RGB32, whose pixels read back opaque, so they can equal the opaque
// values of qRgb.
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kBlack = qRgb(0, 0, 0);

// Frame tops of a bar column, element 1 at the bottom.
constexpr std::array<int, 12> kRowTops{312, 288, 264, 232, 208, 184, 152, 128, 104, 72, 48, 24};
const QPoint kHourBox{8, 8};
const QPoint kMinuteBox{224, 8};
const QSize kBarFrame{105, 17};
const QSize kDotFrame{17, 17};
const QRect kStripFrame{7, 360, 475, 9};
constexpr int kEdge = 2;

struct Frame {
  std::string name;
  QRect outer;  // in window coordinates
  // Takes the two-pixel edge off every side: a bar of 105 × 17 leaves 101 × 13, the strip of 475 ×
  // 9 leaves 471 × 5. The bevel belongs to this interior, the sunken edge does not.
  [[nodiscard]] QRect interior() const { return outer.adjusted(kEdge, kEdge, -kEdge, -kEdge); }
};

// The order matters to a caller that indexes: twelve hours at 0 to 11, five tens of minutes at 12
// to 16, nine single minutes from 17. All three columns share the row table, so `k - 1` turns an
// element's number into its row from the bottom.
std::vector<Frame> barFrames() {
  std::vector<Frame> frames;
  for (int k = 1; k <= 12; ++k) {
    frames.push_back(
        {"Stunde" + std::to_string(k), {kHourBox + QPoint(16, kRowTops[k - 1]), kBarFrame}});
  }
  for (int k = 1; k <= 5; ++k) {
    frames.push_back(
        {"Minute" + std::to_string(10 * k), {kMinuteBox + QPoint(16, kRowTops[k - 1]), kBarFrame}});
  }
  for (int k = 1; k <= 9; ++k) {
    frames.push_back(
        {"Minute" + std::to_string(k), {kMinuteBox + QPoint(136, kRowTops[k - 1]), kBarFrame}});
  }
  return frames;
}

// Already in window coordinates, with no box origin to add.
std::vector<Frame> dotFrames() {
  return {{"Punkt1", {{176, 160}, kDotFrame}}, {"Punkt2", {{176, 192}, kDotFrame}}};
}

// Bevel and edge colours are read from the window's own palette, so the expectations follow it;
// just the red and the black are fixed values.
class FacePixels : public WindowTest {
 protected:
  [[nodiscard]] QRgb light() const { return window->palette().color(QPalette::Light).rgb(); }
  [[nodiscard]] QRgb dark() const { return window->palette().color(QPalette::Dark).rgb(); }

  // Dark frame: black interior inside a raised bevel, the shadow owning two corners.
  void expectDarkFrame(const QImage& img, const Frame& f) const {
    const QRect in = f.interior();
    for (int y = in.top(); y <= in.bottom(); ++y) {
      for (int x = in.left(); x <= in.right(); ++x) {
        QRgb want = kBlack;
        // Right and bottom are asked first, which makes the top right and bottom left corners
        // dark. Asked the other way round, both would be expected light.
        if (x == in.right() || y == in.bottom()) {
          want = dark();
        } else if (x == in.left() || y == in.top()) {
          want = light();
        }
        // A failed ASSERT leaves this helper but not the test: a wrong frame is reported at its
        // first bad pixel and the caller goes on to the next frame.
        ASSERT_EQ(img.pixel(x, y), want)
            << f.name << " at " << x - in.left() << "," << y - in.top();
      }
    }
  }
  // The sunken edge: darker lines top and left, lighter bottom and right.
  void expectSunkenEdge(const QImage& img, const Frame& f) const {
    const QRect o = f.outer;
    const QPalette& pal = window->palette();
    // Halfway along a side keeps the samples off the corners, where two sides meet.
    const int mid = o.left() + o.width() / 2;
    EXPECT_EQ(img.pixel(mid, o.top()), pal.color(QPalette::Dark).rgb()) << f.name;
    EXPECT_EQ(img.pixel(mid, o.top() + 1), pal.color(QPalette::Shadow).rgb()) << f.name;
    EXPECT_EQ(img.pixel(mid, o.bottom()), pal.color(QPalette::Light).rgb()) << f.name;
    EXPECT_EQ(img.pixel(mid, o.bottom() - 1), pal.color(QPalette::Midlight).rgb()) << f.name;
    // Left and right have just their outermost line sampled; top and bottom have both lines
    // checked above.
    const int middle = o.top() + o.height() / 2;
    EXPECT_EQ(img.pixel(o.left(), middle), pal.color(QPalette::Dark).rgb()) << f.name;
    EXPECT_EQ(img.pixel(o.right(), middle), pal.color(QPalette::Light).rgb()) << f.name;
  }
};

TEST_F(FacePixels, AtCreationNothingIsLitAndEveryFrameShowsItsBevel) {
  const QImage img = picture();
  ASSERT_EQ(img.size(), QSize(489, 377));
  // The whole window is searched, so red painted outside a frame is caught too.
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) ASSERT_NE(img.pixel(x, y), kRed) << x << "," << y;
  }
  for (const Frame& f : barFrames()) {
    expectDarkFrame(img, f);
    expectSunkenEdge(img, f);
  }
  for (const Frame& f : dotFrames()) expectDarkFrame(img, f);
  expectDarkFrame(img, {"Panel29", kStripFrame});
  expectSunkenEdge(img, {"Panel29", kStripFrame});
}

struct AllLit {
  const char* name;
  TimeFormat format;
};

// GoogleTest finds this through the argument's namespace and prints the name in a failure instead
// of the struct's bytes.
void PrintTo(const AllLit& c, std::ostream* os) { *os << c.name; }

class AllLitPixels : public FacePixels, public ::testing::WithParamInterface<AllLit> {
 protected:
  // Replaces the base's SetUp instead of adding to it, so the one window made has the parameter's
  // format.
  void SetUp() override { makeWindow(GetParam().format); }
};

TEST_P(AllLitPixels, EveryFrameIsRedButTheBarsBottomBevelRow) {
  // The time that lights everything: twelve hours, five tens, nine ones and 59 seconds. Hour 12
  // fills the column under either format.
  showTime({12, 59, 59}, /*dotsLit=*/true);
  const QImage img = picture();
  for (const Frame& f : dotFrames()) {
    const QRect in = f.interior();
    for (int y = in.top(); y <= in.bottom(); ++y) {
      for (int x = in.left(); x <= in.right(); ++x) ASSERT_EQ(img.pixel(x, y), kRed) << f.name;
    }
  }
  for (const Frame& f : barFrames()) {
    const QRect in = f.interior();
    for (int y = in.top(); y <= in.bottom(); ++y) {
      for (int x = in.left(); x <= in.right(); ++x) {
        // A lit bar is red over 101 × 12 of its 101 × 13 interior, while the dots above are red
        // over all 13 rows.
        ASSERT_EQ(img.pixel(x, y), y == in.bottom() ? dark() : kRed)
            << f.name << " at " << x - in.left() << "," << y - in.top();
      }
    }
    EXPECT_NE(img.pixel(f.outer.left(), f.outer.top()), kRed) << "the edge is never painted over";
  }
  // 59 squares of 7 pixels, a one-pixel column of the strip between neighbours.
  const QRect strip = Frame{"Panel29", kStripFrame}.interior();
  // 59 × 7 red columns and 58 gaps make 471.
  ASSERT_EQ(strip.size(), QSize(471, 5));
  for (int x = 0; x < strip.width(); ++x) {
    // Counting squares from 0, square n covers columns 8n to 8n + 6. The gaps are therefore 7, 15
    // and so on up to 463, and the last column, 470, is red.
    const bool gap = x % 8 == 7;
    for (int y = 0; y < strip.height(); ++y) {
      QRgb want = kRed;
      // In a gap the strip's own bevel shows: its light top line, its dark bottom line and black
      // between.
      if (gap) want = y == 0 ? light() : (y == strip.height() - 1 ? dark() : kBlack);
      ASSERT_EQ(img.pixel(strip.left() + x, strip.top() + y), want) << "strip at " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Clocks, AllLitPixels,
                         ::testing::Values(AllLit{"h24", twentyFourHour()},
                                           AllLit{"h12", TimeFormat{}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FacePixels, ASquareLightsTheStripFromTheLeft) {
  showTime({3, 0, 2}, false);
  const QImage img = picture();
  const QRect strip = Frame{"Panel29", kStripFrame}.interior();
  // The middle of the five rows, clear of the bevel lines in rows 0 and 4. Two seconds light
  // columns 0 to 6 and 8 to 14, so 14 is the last red one and 16 would begin the third square.
  // Column 15 is black lit or not, so it proves nothing here.
  const int y = strip.top() + 2;
  EXPECT_EQ(img.pixel(strip.left(), y), kRed);
  EXPECT_EQ(img.pixel(strip.left() + 14, y), kRed);
  EXPECT_EQ(img.pixel(strip.left() + 16, y), kBlack);
}

TEST_F(FacePixels, BoxCaptionsInterruptTheBorderForTheirWholeWidth) {
  const QImage img = picture();
  for (const auto& [name, origin] :
       {std::pair{"GroupBox1", kHourBox}, std::pair{"GroupBox2", kMinuteBox}}) {
    const auto* box = window->findChild<CaptionBox*>(name);
    ASSERT_NE(box, nullptr);
    const QRect caption = box->captionRect().translated(origin);
    // The border runs at half the text height: with a height of 13 that is 8 + 6 - 1 = 13, and its
    // light line lies one row below.
    const int lineShadow = origin.y() + box->fontMetrics().height() / 2 - 1;
    const int spaces = box->fontMetrics().horizontalAdvance("  ");
    EXPECT_EQ(caption.left(), origin.x() + 8);
    // The border runs up to the caption and on after it.
    EXPECT_EQ(img.pixel(caption.left() - 1, lineShadow), dark()) << name;
    EXPECT_EQ(img.pixel(caption.right() + 1, lineShadow), dark()) << name;
    EXPECT_EQ(img.pixel(caption.right() + 1, lineShadow + 1), light()) << name;
    // Where the leading and trailing spaces stand, the box's black.
    for (int x = caption.left(); x < caption.left() + spaces; ++x) {
      EXPECT_EQ(img.pixel(x, lineShadow), kBlack) << name << " x " << x;
      // Mirrors x about the caption, so one loop walks inwards from both ends.
      EXPECT_EQ(img.pixel(caption.right() - (x - caption.left()), lineShadow), kBlack) << name;
    }
    // The caption's text is white (antialiased: bright grey on the black).
    bool bright = false;
    for (int x = caption.left(); x <= caption.right(); ++x) {
      for (int y = caption.top(); y <= caption.bottom(); ++y) {
        const QRgb p = img.pixel(x, y);
        // Equal channels above 200 mean grey or white; a lit lamp's red fails the test for
        // equality.
        bright |= qRed(p) > 200 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
      }
    }
    EXPECT_TRUE(bright) << name;
  }
}

TEST_F(FacePixels, ThePictureSitsAtItsOwnSizeBeneathTheFramesCutTo305Rows) {
  const auto* image1 = window->findChild<JpegPicture*>("Image1");
  ASSERT_NE(image1, nullptr);
  const QImage& jpeg = image1->image();
  ASSERT_EQ(jpeg.size(), QSize(199, 312));
  // This is (232, 24), so the column sampled below is 234, left of the first minute frame at 240.
  // The last of the 305 rows is 328 and the black is looked for at 329.
  const QPoint at = kMinuteBox + QPoint(8, 16);
  const QImage img = picture();
  // A column left of every frame shows the picture down to its cut, then the box's black.
  for (int y = 0; y < 305; ++y) ASSERT_EQ(img.pixel(at.x() + 2, at.y() + y), jpeg.pixel(2, y)) << y;
  EXPECT_EQ(img.pixel(at.x() + 2, at.y() + 305), kBlack);
  // Between two rows of frames: the picture's last column, then two columns of black.
  const int gapRow = at.y() + 30;
  EXPECT_EQ(img.pixel(at.x() + 198, gapRow), jpeg.pixel(198, 30));
  EXPECT_EQ(img.pixel(at.x() + 199, gapRow), kBlack);
  EXPECT_EQ(img.pixel(at.x() + 200, gapRow), kBlack);
  // A frame is drawn over the picture.
  expectDarkFrame(img, barFrames()[12]);
}

}  // namespace
}  // namespace tarvello::support
