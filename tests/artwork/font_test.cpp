// The editor's committed typeface: the exact Poppins Medium file we vouch for, with its licence,
// and usable by stb_truetype (the rasteriser the editor's graphics layer uses) for every character
// the editor writes. Runs on the test's thread.
#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <string>
#include <vector>

#include "png_file.h"
#include "sha256.h"

namespace artwork_test {
namespace {

const std::string kFontPath = std::string(SPANWRIGHT_RESOURCE_DIR) + "/Poppins-Medium.ttf";

TEST(Sha256, MatchesKnownDigests) {
  EXPECT_EQ(Sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  const std::string abc = "abc";
  EXPECT_EQ(Sha256Hex({abc.begin(), abc.end()}), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Two blocks: the padding spills into a second one.
  const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(Sha256Hex({two.begin(), two.end()}), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(EditorFont, IsTheVouchedForPoppinsMediumFile) {
  const std::vector<unsigned char> bytes = ReadFileBytes(kFontPath);
  EXPECT_EQ(bytes.size(), 156520u);
  EXPECT_EQ(Sha256Hex(bytes), "8d909883de81344e0fbcfef30e931872e92d9aeecdf85b6dcf6e0b28c078e98e");
}

TEST(EditorFont, ShipsWithTheOpenFontLicence) {
  const std::vector<unsigned char> bytes = ReadFileBytes(std::string(SPANWRIGHT_RESOURCE_DIR) + "/OFL.txt");
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos);
  EXPECT_NE(text.find("The Poppins Project Authors"), std::string::npos);
}

TEST(EditorFont, OpensInStbTruetypeUnderItsPostScriptNameAndHasEveryGlyphTheEditorWrites) {
  const std::vector<unsigned char> bytes = ReadFileBytes(kFontPath);
  ASSERT_FALSE(bytes.empty());
  stbtt_fontinfo font;
  ASSERT_EQ(stbtt_GetNumberOfFonts(bytes.data()), 1);
  ASSERT_NE(stbtt_InitFont(&font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)), 0);

  // The PostScript name (name record 6, Windows Unicode English) is the font identifier the editor loads.
  int length = 0;
  const char* utf16 = stbtt_GetFontNameString(&font, &length, STBTT_PLATFORM_ID_MICROSOFT,
                                              STBTT_MS_EID_UNICODE_BMP, STBTT_MS_LANG_ENGLISH, 6);
  ASSERT_NE(utf16, nullptr);
  std::string postScriptName;
  for (int i = 1; i < length; i += 2) postScriptName += utf16[i];
  EXPECT_EQ(postScriptName, "Poppins-Medium");

  // Value texts ("100 %", "0.50", "90 Hz", "-5.0 dB", "WidthLimit") and typed entries use printable ASCII.
  for (int c = 0x21; c <= 0x7e; ++c) {
    SCOPED_TRACE(static_cast<char>(c));
    EXPECT_NE(stbtt_FindGlyphIndex(&font, c), 0);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&font, c, &advance, &bearing);
    EXPECT_GT(advance, 0);
  }
  EXPECT_NE(stbtt_FindGlyphIndex(&font, ' '), 0);

  // At the value-text size of 17 units drawn at scale 2 a digit rasterises to real coverage.
  const float scale = stbtt_ScaleForPixelHeight(&font, 34.0f);
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* bitmap = stbtt_GetCodepointBitmap(&font, scale, scale, '8', &w, &h, &xoff, &yoff);
  ASSERT_NE(bitmap, nullptr);
  int inked = 0;
  for (int i = 0; i < w * h; ++i) inked += bitmap[i] > 128 ? 1 : 0;
  stbtt_FreeBitmap(bitmap, nullptr);
  EXPECT_GT(w, 10);
  EXPECT_GT(h, 15);
  EXPECT_GT(inked, 60);
}

}  // namespace
}  // namespace artwork_test
