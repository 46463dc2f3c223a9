// The VST3 bundle as built: every image (at the scale-2 name the editor asks for) and the font lie in its
// Contents/Resources, and the toolkit's bundle lookup finds them under the identifier that the editor's
// graphics factory hands over, from any current folder, and refuses them under another. Test thread only.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <string>

#include "IPlugPaths.h"
#include "Spanwright2Identity.h"

namespace {

const char* const kEditorFiles[] = {"Background@2x.png", "corrMeter@2x.png", "widthMeter@2x.png",
                                    "widthKnob@2x.png",  "widthKnobBkg@2x.png", "Knob@2x.png",
                                    "trimKnob@2x.png",   "limiterBtn@2x.png", "Poppins-Medium.ttf"};

std::string TypeOf(const std::string& name) { return name.substr(name.rfind('.') + 1); }

TEST(Vst3BundleResourcesTest, EveryEditorFileIsFoundInTheBundleUnderItsIdentifier) {
  ASSERT_EQ(::chdir("/"), 0);
  const std::string contents = std::string(SPANWRIGHT_VST3_BUNDLE) + "/Contents";
  EXPECT_EQ(iplug::ReadBundleIdentifier(contents), spanwright::Identity::kVst3BundleId);
  for (const char* name : kEditorFiles) {
    WDL_String path;
    ASSERT_TRUE(iplug::GetResourcePathFromBundleContents(contents, name, TypeOf(name).c_str(), path,
                                                         spanwright::Identity::kVst3BundleId))
        << name;
    EXPECT_EQ(std::string(path.Get()), contents + "/Resources/" + name);
    if (TypeOf(name) == "png") {
      int w = 0, h = 0, channels = 0;
      EXPECT_TRUE(stbi_info(path.Get(), &w, &h, &channels)) << name;
    }
    WDL_String other;
    EXPECT_FALSE(iplug::GetResourcePathFromBundleContents(contents, name, TypeOf(name).c_str(), other,
                                                          "com.Ombrelune.vst3.Another"))
        << name;
  }
}

}  // namespace
