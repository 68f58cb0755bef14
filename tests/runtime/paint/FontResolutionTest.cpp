// Tests of finding fonts: the font cache gives fontconfig's answer without starting it, and fonts that cannot be measured.
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/paint/FontLibrary.h"
#include "runtime/paint/Fonts.h"
#include "tests/runtime/paint/FontFixture.h"

namespace runtime {
namespace {

using font_testing::Broken;
using font_testing::PrivateFontSetup;
using font_testing::ScopedEnvironment;
using font_testing::TemporaryFolder;
using ::testing::HasSubstr;

FontRequest Request(std::string face, int points = 10, int weight = 400, bool italic = false) {
  return FontRequest{.face = std::move(face), .points = points, .weight = weight, .italic = italic};
}

// For each request, a first Fonts over an empty cache file must ask fontconfig, and a second Fonts
// over the same file must give the same FaceMatch without asking. A third Fonts with no cache file
// then resolves and measures afresh, so the cached answer and the cached width are checked against
// what fontconfig and measurement give now.
TEST(FontResolutionTest, ACacheHitGivesFontconfigsAnswerWithoutStartingIt) {
  TemporaryFolder folder;
  const auto cache = folder.Path() / "fonts";
  // The requests vary the size, the weight (400, 700, 900) and italic, so that several different
  // cache keys are written and read back.
  const FontRequest requests[] = {Request("Segoe UI", 9), Request("DejaVu Serif", 12, 700),
                                  Request("DejaVu Sans Mono", 8, 400, true), Request("DejaVu Sans", 10, 900, true)};
  for (const FontRequest& request : requests) {
    SCOPED_TRACE(request.face);
    // Declared outside the blocks so that the second and third opens can compare against the first
    // one's answer.
    FaceMatch asked;
    int cached_width = 0;
    {
      Fonts fonts(cache);
      auto font = fonts.Open(request, 96);
      ASSERT_TRUE(font) << font.error();
      EXPECT_TRUE(fonts.FontconfigStarted());
      asked = (*font)->Source();
    }
    {
      Fonts fonts(cache);
      auto font = fonts.Open(request, 96);
      ASSERT_TRUE(font) << font.error();
      EXPECT_FALSE(fonts.FontconfigStarted());
      EXPECT_EQ((*font)->Source(), asked);
      cached_width = (*font)->AverageCharWidth();  // kept in the cache, not measured again
    }
    // With std::nullopt there is no cache file to read or write, so this open always goes to
    // fontconfig and measures again.
    Fonts uncached(std::nullopt);
    auto font = uncached.Open(request, 96);
    ASSERT_TRUE(font) << font.error();
    EXPECT_EQ((*font)->Source(), asked);
    EXPECT_EQ((*font)->AverageCharWidth(), cached_width);
  }
}

// Each change to the setup is followed by two opens: the first must ask fontconfig again, and the
// second must be answered from the rewritten cache.
TEST(FontResolutionTest, AChangedConfigurationOrARemovedFontAsksFontconfigAgain) {
  PrivateFontSetup setup;
  setup.Add(font_testing::kDejaVuSans);
  // ASSERT_TRUE inside this void lambda returns only from the lambda, so a failed open skips its
  // remaining checks but not the later calls.
  const auto open = [&](const char* expected_family, bool expect_fontconfig) {
    Fonts fonts(setup.CacheFile());
    auto font = fonts.Open(Request("DejaVu Sans"), 96);
    ASSERT_TRUE(font) << font.error();
    EXPECT_EQ((*font)->Family(), expected_family);
    EXPECT_EQ(fonts.FontconfigStarted(), expect_fontconfig);
  };
  open("DejaVu Sans", true);
  open("DejaVu Sans", false);
  // The configuration file gains a comment: its size changes.
  std::ofstream(setup.ConfigFile(), std::ios::app) << "<!-- changed -->\n";
  open("DejaVu Sans", true);
  open("DejaVu Sans", false);
  // The font goes; fontconfig finds the one that is left.
  std::filesystem::remove(setup.Fonts() / font_testing::kDejaVuSans.filename());
  setup.Add(font_testing::kDejaVuSerif);
  open("DejaVu Serif", true);
  open("DejaVu Serif", false);
}

// HOME and XDG_CACHE_HOME are unset for the default location, and the second path runs through a
// regular file, so no folder can be made there. Each run must still open the font, and fontconfig
// starts every time because nothing can be kept.
TEST(FontResolutionTest, WithoutHomeOrAWritableCacheFontsStillOpen) {
  TemporaryFolder folder;
  std::ofstream(folder.Path() / "file") << "x";
  ScopedEnvironment no_xdg("XDG_CACHE_HOME", std::nullopt);
  ScopedEnvironment no_home("HOME", std::nullopt);
  for (std::optional<std::string> cache :
       {FontCache::DefaultFile(), std::optional((folder.Path() / "file" / "quindle" / "fonts").string())}) {
    for (int run = 0; run < 2; ++run) {
      Fonts fonts(cache);
      auto font = fonts.Open(Request("Segoe UI", 9), 96);
      ASSERT_TRUE(font) << font.error();
      EXPECT_TRUE(fonts.FontconfigStarted());
    }
  }
}

// The average width and the height from the advances measured without
// rendering equal those from the rendered glyphs, for emboldened and
// slanted faces too.
TEST(FontResolutionTest, MeasuringWithoutRenderingGivesTheRenderedWidths) {
  // 52 letters, upper and lower case, whose summed advances give the expected average width.
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const FontRequest faces[] = {Request("DejaVu Sans"), Request("DejaVu Serif"), Request("DejaVu Sans Mono"),
                               Request("DejaVu Sans", 10, 700), Request("DejaVu Serif", 10, 400, true),
                               Request("DejaVu Sans Mono", 10, 700, true)};
  Fonts fonts(std::nullopt);  // each request and DPI is a font of its own, measured before any glyph is rendered
  TemporaryFolder folder;
  // Stamps stored answers with the current fontconfig version and environment, so that a Fonts
  // reading the file takes them as its own.
  const FontCache::Setting setting{FontLibrary::FontconfigVersion(), FontCache::Environment()};
  for (const FontRequest& face : faces) {
    for (bool synthesised : {false, true}) {
      for (int dpi : {96, 120, 144, 192}) {
        for (int points = 6; points <= 24; ++points) {
          FontRequest request = face;
          request.points = points;
          auto opened = fonts.Open(request, dpi);
          ASSERT_TRUE(opened) << opened.error();
          const Font* font = opened->get();
          std::shared_ptr<const Font> forced;
          if (synthesised) {
            // The same face with both syntheses forced on, through the cache's answer.
            FaceMatch match = font->Source();
            match.embolden = match.oblique = true;
            FontCache cache(folder.Path() / "fonts", setting);  // not loaded: the file holds this answer alone
            // The key is face, points, weight, italic and DPI, the same fields that Open is given
            // below, so the stored answer is the one found.
            ASSERT_TRUE(cache.Store({request.face, points, request.weight, request.italic, dpi}, match, {}));
            Fonts cached(folder.Path() / "fonts");
            auto synthesised_font = cached.Open(request, dpi);
            ASSERT_TRUE(synthesised_font) << synthesised_font.error();
            ASSERT_TRUE((*synthesised_font)->Source().embolden);
            forced = *synthesised_font;
            font = forced.get();
          }
          SCOPED_TRACE(face.face + " " + std::to_string(face.weight) + (face.italic ? " italic " : " ") +
                       std::to_string(points) + " pt at " + std::to_string(dpi) +
                       (synthesised ? " synthesised" : ""));
          const int measured = font->AverageCharWidth();
          int rendered = 0;
          for (char letter : kLetters) {
            const auto byte = static_cast<unsigned char>(letter);
            // The advance known without rendering must match the advance of the rendered glyph for
            // each letter, and not merely on average.
            EXPECT_EQ(font->Advance(byte), font->GlyphFor(byte).advance) << letter;
            rendered += font->GlyphFor(byte).advance;
          }
          // The sum covers 52 letters, so dividing by 26 gives twice the average, and (x + 1) / 2
          // rounds half up. For example, a sum of 390 gives 390 / 26 = 15, then (15 + 1) / 2 = 8
          // for a true average of 7.5.
          EXPECT_EQ(measured, (rendered / 26 + 1) / 2);
          EXPECT_GT(measured, 0);
          EXPECT_GT(font->Height(), 0);
        }
      }
    }
  }
}

// What a font gives that a window uses, through whichever source it has.
struct Measures {
  // Everything a window reads from a font. Equality over every field makes any difference in a
  // metric, a stroke, an advance or a glyph fail the comparison.
  int ascent = 0, descent = 0, average = 0;
  Stroke underline, strikeout;
  std::vector<int> advances;
  std::vector<Glyph> glyphs;
  friend bool operator==(const Measures&, const Measures&) = default;
};
// Takes the advances of all 256 byte values and the glyphs of the drawn text in order, so a cached
// font must match beyond the characters actually drawn.
Measures Measure(const Font& font, std::string_view drawn) {
  Measures m{font.Ascent(), font.Descent(), font.AverageCharWidth(), font.Underline(), font.Strikeout(), {}, {}};
  for (int byte = 0; byte < 256; ++byte) m.advances.push_back(font.Advance(static_cast<unsigned char>(byte)));
  for (char c : drawn) m.glyphs.push_back(font.GlyphFor(static_cast<unsigned char>(c)));
  return m;
}

// A second start takes from the cache exactly what FreeType gave the first,
// synthesised faces included, and starts neither fontconfig nor FreeType.
TEST(FontResolutionTest, TheCacheGivesWhatFreeTypeGave) {
  // Holds bytes above 127, descenders and a digit, so glyphs outside plain ASCII and below the
  // baseline must survive the cache.
  constexpr std::string_view kDrawn = "Variable Number 1 = 0 \x80\xE9gyp";
  const FontRequest faces[] = {Request("Segoe UI", 9), Request("DejaVu Sans", 10), Request("DejaVu Serif", 12, 700),
                               Request("DejaVu Sans Mono", 8, 400, true), Request("DejaVu Sans", 11, 700, true)};
  const FontCache::Setting setting{FontLibrary::FontconfigVersion(), FontCache::Environment()};
  for (const FontRequest& request : faces) {
    for (int dpi : {96, 144}) {
      for (bool synthesised : {false, true}) {
        SCOPED_TRACE(request.face + " " + std::to_string(request.points) + " pt at " + std::to_string(dpi) +
                     (synthesised ? " synthesised" : ""));
        TemporaryFolder folder;
        const auto cache = folder.Path() / "fonts";
        // An uncached Fonts finds the face, and its answer is stored with both syntheses forced
        // on. The first start below then reads that answer but still has to render through
        // FreeType.
        if (synthesised) {
          // The answer with both syntheses forced on, and no face yet.
          Fonts finder(std::nullopt);
          auto found = finder.Open(request, dpi);
          ASSERT_TRUE(found) << found.error();
          FaceMatch match = (*found)->Source();
          match.embolden = match.oblique = true;
          FontCache forced(cache, setting);
          ASSERT_TRUE(forced.Store({request.face, request.points, request.weight, request.italic, dpi}, match, {}));
        }
        Measures rendered;
        {
          Fonts fonts(cache);
          auto font = fonts.Open(request, dpi);
          ASSERT_TRUE(font) << font.error();
          if (synthesised) {
            ASSERT_TRUE((*font)->Source().embolden && (*font)->Source().oblique);
          }
          // Without this check, rendered could hold values read from a cache rather than what
          // FreeType produced.
          ASSERT_TRUE(fonts.FreeTypeStarted());
          rendered = Measure(**font, kDrawn);
        }
        // Reads the file the first start left. The measures must be identical, with neither
        // library started.
        Fonts fonts(cache);
        auto font = fonts.Open(request, dpi);
        ASSERT_TRUE(font) << font.error();
        EXPECT_TRUE(Measure(**font, kDrawn) == rendered);
        EXPECT_FALSE(fonts.FontconfigStarted());
        EXPECT_FALSE(fonts.FreeTypeStarted());
      }
    }
  }
}

// With the broken DejaVu Sans as the only font, there is no other face to fall back to. Opening
// fails with an error naming the family and its file, and no cache file is created.
TEST(FontResolutionTest, AFontThatCannotBeMeasuredIsAnErrorWithoutAFallback) {
  for (Broken broken : {Broken::NoHeight, Broken::NoWidth}) {
    PrivateFontSetup setup;
    setup.AddBroken(font_testing::kDejaVuSans, broken);
    Fonts fonts(setup.CacheFile());
    auto font = fonts.Open(Request("DejaVu Sans"), 96);
    ASSERT_FALSE(font);
    EXPECT_THAT(font.error(), HasSubstr("the font \"DejaVu Sans\" (" +
                                        (setup.Fonts() / "DejaVuSans.ttf").string() + ") cannot be measured"));
    // Nothing is cached for it.
    EXPECT_FALSE(std::filesystem::exists(setup.CacheFile()));
  }
}

// The broken face is skipped for fontconfig's next face. The first pass asks fontconfig, and the
// second must get DejaVu Serif from the cache without starting it.
TEST(FontResolutionTest, AFontThatCannotBeMeasuredFallsBackToFontconfigsNextFace) {
  for (Broken broken : {Broken::NoHeight, Broken::NoWidth}) {
    PrivateFontSetup setup;
    setup.AddBroken(font_testing::kDejaVuSans, broken);
    setup.Add(font_testing::kDejaVuSerif);
    for (bool expect_fontconfig : {true, false}) {
      Fonts fonts(setup.CacheFile());
      auto font = fonts.Open(Request("DejaVu Sans"), 96);
      ASSERT_TRUE(font) << font.error();
      EXPECT_EQ((*font)->Family(), "DejaVu Serif");
      EXPECT_GT((*font)->AverageCharWidth(), 0);
      EXPECT_EQ(fonts.FontconfigStarted(), expect_fontconfig);
    }
  }
}

// Stores an answer that names broken.ttf, kept beside the fonts folder rather than in it. Open
// finds that file cannot be measured and asks fontconfig again, which answers with the real
// DejaVuSans.ttf.
TEST(FontResolutionTest, ACachedFontThatCannotBeMeasuredIsAskedOfFontconfigAgain) {
  PrivateFontSetup setup;
  setup.Add(font_testing::kDejaVuSans);
  const auto broken = setup.Fonts().parent_path() / "broken.ttf";
  font_testing::WriteBrokenFont(font_testing::kDejaVuSans, broken, Broken::NoWidth);
  FontCache cache(setup.CacheFile(), {FontLibrary::FontconfigVersion(), FontCache::Environment()});
  ASSERT_TRUE(cache.Store({"DejaVu Sans", 10, 400, false, 96}, {broken.string(), 0, "DejaVu Sans", false, false}, {}));
  Fonts fonts(setup.CacheFile());
  auto font = fonts.Open(Request("DejaVu Sans"), 96);
  ASSERT_TRUE(font) << font.error();
  EXPECT_TRUE(fonts.FontconfigStarted());
  EXPECT_EQ((*font)->Source().file, (setup.Fonts() / "DejaVuSans.ttf").string());
}

}  // namespace
}  // namespace runtime
