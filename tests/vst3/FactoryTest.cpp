// The module as a host first meets it: entry points, the factory and its class description byte for byte,
// reference counting, instance creation and the interfaces an instance answers. Main thread only.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "TestHost.h"

using namespace testhost;

namespace {


// A text field as the host must find it: the text, then zero bytes to the end of the field.
template <size_t N>
void ExpectField(const char (&field)[N], const char* text) {
  // The expected field starts all zero, so copying only the text's characters, with no terminator,
  // leaves zeros after it; for a field of 8 and "abc" that is 'a', 'b', 'c' and five zero bytes,
  // and any stray byte the factory leaves behind fails the whole-field compare.
  std::array<char, N> expected{};
  std::memcpy(expected.data(), text, std::strlen(text));
  EXPECT_EQ(0, std::memcmp(field, expected.data(), N)) << "field should hold exactly \"" << text << "\"";
}

template <size_t N>
void ExpectField16(const char16 (&field)[N], const char* text) {
  std::array<char16, N> expected{};
  // Each character is widened on its own, which matches a UTF-16 field only for ASCII text; the
  // compare covers sizeof field, that is N two-byte units.
  for (size_t i = 0; text[i]; ++i) expected[i] = static_cast<char16>(text[i]);
  EXPECT_EQ(0, std::memcmp(field, expected.data(), sizeof field)) << "field should hold exactly \"" << text << "\"";
}

// Each test gets its own Module of the bundle, built before the test and torn down after it, so
// reference counts never carry over from one test to the next.
class FactoryTest : public ::testing::Test {
 protected:
  Module module{SPANWRIGHT_VST3_BUNDLE};
};

TEST_F(FactoryTest, FactoryInformationNamesTheVendorAndOffersUnicode) {
  IPluginFactory* factory = module.getFactory();
  ASSERT_NE(factory, nullptr);
  PFactoryInfo info;
  // Pre-filling with a non-zero byte makes every byte the factory fails to write show up as 0xAB,
  // so the zero-padding and terminator checks below cannot pass by accident.
  std::memset(&info, 0xAB, sizeof info);
  ASSERT_EQ(kResultOk, factory->getFactoryInfo(&info));
  ExpectField(info.vendor, "Ombrelune");
  EXPECT_EQ(16, info.flags);
  // Web and e-mail: some text, zero-terminated inside the field.
  EXPECT_GT(strnlen(info.url, sizeof info.url), 0u);
  // A length below the field size proves a zero byte lies inside the field.
  EXPECT_LT(strnlen(info.url, sizeof info.url), sizeof info.url);
  EXPECT_NE(nullptr, std::strchr(info.email, '@'));
  EXPECT_LT(strnlen(info.email, sizeof info.email), sizeof info.email);
  // The only reference was the one getFactory handed out, so this release must bring the count to
  // 0.
  EXPECT_EQ(0u, factory->release());
}

TEST_F(FactoryTest, TheOneClassReadsBackByteForByte) {
  IPluginFactory* factory = module.getFactory();
  ASSERT_EQ(1, factory->countClasses());

  void* obj = nullptr;
  // A successful query adds a reference of its own, given back by the release of factory3 further
  // down.
  ASSERT_EQ(kResultOk, factory->queryInterface(Iids::IPluginFactory3.id(), &obj));
  auto* factory3 = static_cast<IPluginFactory3*>(obj);

  PClassInfo2 info2;
  std::memset(&info2, 0xAB, sizeof info2);
  ASSERT_EQ(kResultOk, factory3->getClassInfo2(0, &info2));
  const unsigned char expectedCid[16] = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                         'O',  'm',  'b',  'r',  0x61, 0x75, 0x77, 0x74};
  EXPECT_EQ(0, std::memcmp(info2.cid, expectedCid, 16));
  EXPECT_EQ(0x7FFFFFFF, info2.cardinality);
  ExpectField(info2.category, "Audio Module Class");
  ExpectField(info2.name, "Spanwright2");
  EXPECT_EQ(2u, info2.classFlags);
  ExpectField(info2.subCategories, "Fx|Spatial");
  ExpectField(info2.vendor, "");
  ExpectField(info2.version, "1.0.5");
  ExpectField(info2.sdkVersion, "VST 3.7.2");

  PClassInfo info;
  std::memset(&info, 0xAB, sizeof info);
  ASSERT_EQ(kResultOk, factory3->getClassInfo(0, &info));
  // Both records were pre-filled with the same byte, so bytes the factory leaves untouched also
  // compare equal and only the written fields can differ.
  EXPECT_EQ(0, std::memcmp(&info, &info2, sizeof info)) << "the short record is the long record's first fields";

  PClassInfoW infoW;
  std::memset(&infoW, 0xAB, sizeof infoW);
  ASSERT_EQ(kResultOk, factory3->getClassInfoUnicode(0, &infoW));
  EXPECT_EQ(0, std::memcmp(infoW.cid, expectedCid, 16));
  EXPECT_EQ(0x7FFFFFFF, infoW.cardinality);
  ExpectField(infoW.category, "Audio Module Class");
  ExpectField16(infoW.name, "Spanwright2");
  EXPECT_EQ(2u, infoW.classFlags);
  ExpectField(infoW.subCategories, "Fx|Spatial");
  ExpectField16(infoW.vendor, "");
  ExpectField16(infoW.version, "1.0.5");
  ExpectField16(infoW.sdkVersion, "VST 3.7.2");

  // Index 1 lies past the single class and -1 lies before it; both must be refused rather than
  // read.
  EXPECT_NE(kResultOk, factory3->getClassInfo2(1, &info2));
  EXPECT_NE(kResultOk, factory3->getClassInfo(-1, &info));
  EXPECT_EQ(kResultOk, factory3->setHostContext(nullptr));
  factory3->release();
  // The count reaches 0 here only because the reference factory3 held was released above, on the
  // same count.
  EXPECT_EQ(0u, factory->release());
}

// Trace: the first call leaves 1 reference; each pass n = 2..4 adds one, so addRef reports n + 1
// and release n; after the loop 4 remain, the loop below releases to 3, 2, 1 and the last release
// to 0.
TEST_F(FactoryTest, EachCallAddsAReferenceAndAFullReleaseMakesTheNextCallBuildAFreshFactory) {
  IPluginFactory* first = module.getFactory();
  // addRef and release report the new count: 1 reference after the first call.
  EXPECT_EQ(2u, first->addRef());
  EXPECT_EQ(1u, first->release());
  for (int n = 2; n <= 4; ++n) {
    IPluginFactory* again = module.getFactory();
    EXPECT_EQ(first, again);
    EXPECT_EQ(static_cast<uint32_t>(n + 1), again->addRef());
    EXPECT_EQ(static_cast<uint32_t>(n), again->release());
  }
  for (uint32_t left = 3; left > 0; --left) EXPECT_EQ(left, first->release());
  EXPECT_EQ(0u, first->release());

  // A fresh factory must start again at one reference and answer like the first.
  IPluginFactory* fresh = module.getFactory();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(2u, fresh->addRef());
  EXPECT_EQ(1u, fresh->release());
  ASSERT_EQ(1, fresh->countClasses());
  PClassInfo info;
  ASSERT_EQ(kResultOk, fresh->getClassInfo(0, &info));
  EXPECT_TRUE(SameId(info.cid, kClassId));
  ExpectField(info.name, "Spanwright2");
  EXPECT_EQ(0u, fresh->release());
}

TEST_F(FactoryTest, FactoryAnswersItsInterfaceChainOnly) {
  IPluginFactory* factory = module.getFactory();
  // Every interface in the chain is the same object, so each query returns the factory pointer
  // itself and adds a reference that is released right away.
  for (const Uid* iid : {&Iids::FUnknown, &Iids::IPluginFactory, &Iids::IPluginFactory2, &Iids::IPluginFactory3}) {
    void* obj = nullptr;
    EXPECT_EQ(kResultOk, factory->queryInterface(iid->id(), &obj));
    EXPECT_EQ(static_cast<void*>(factory), obj);
    if (obj) static_cast<FUnknown*>(obj)->release();
  }
  // Seeding with a non-null value checks that a refused query writes null rather than leaving the
  // pointer alone.
  void* obj = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(kNoInterface, factory->queryInterface(Iids::IComponent.id(), &obj));
  EXPECT_EQ(nullptr, obj);
  EXPECT_EQ(0u, factory->release());
}

TEST_F(FactoryTest, CreateInstanceHandsOverOneReferenceThroughTheRequestedInterface) {
  IPluginFactory* factory = module.getFactory();
  void* a = nullptr;
  void* b = nullptr;
  // Two creations with the same class must return distinct objects, each holding its own single
  // reference.
  ASSERT_EQ(kResultOk, factory->createInstance(kClassId.id(), Iids::IAudioProcessor.id(), &a));
  ASSERT_EQ(kResultOk, factory->createInstance(kClassId.id(), Iids::IAudioProcessor.id(), &b));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b) << "every creation makes a new object";

  auto* processor = static_cast<Vst::IAudioProcessor*>(a);
  EXPECT_EQ(2u, processor->addRef());
  EXPECT_EQ(1u, processor->release());
  // A method that exists only on the processor interface proves the returned pointer is that
  // interface and not some other part of the object.
  EXPECT_EQ(kResultTrue, processor->canProcessSampleSize(0)) << "the pointer is the processor interface";
  void* viaQuery = nullptr;
  ASSERT_EQ(kResultOk, processor->queryInterface(Iids::IAudioProcessor.id(), &viaQuery));
  EXPECT_EQ(a, viaQuery);
  static_cast<FUnknown*>(viaQuery)->release();

  // The queried reference was already released, so only the creation reference remains and this
  // release ends the object.
  EXPECT_EQ(0u, processor->release());
  EXPECT_EQ(0u, static_cast<FUnknown*>(b)->release());
  EXPECT_EQ(0u, factory->release());
}

TEST_F(FactoryTest, CreateInstanceRefusesUnknownInterfacesAndClasses) {
  IPluginFactory* factory = module.getFactory();
  const Uid unknown(0x12345678, 0x9ABCDEF0, 0x0FEDCBA9, 0x87654321);
  void* obj = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(kNoInterface, factory->createInstance(kClassId.id(), unknown.id(), &obj));
  EXPECT_EQ(nullptr, obj);
  obj = reinterpret_cast<void*>(0x1);
  // An unknown class may be refused with any failure code, so only kResultOk is ruled out.
  EXPECT_NE(kResultOk, factory->createInstance(unknown.id(), Iids::IComponent.id(), &obj));
  EXPECT_EQ(nullptr, obj);
  EXPECT_EQ(0u, factory->release());
}

TEST_F(FactoryTest, AnInstanceAnswersEveryInterfaceOfAOneObjectEffectAndNoOther) {
  IPluginFactory* factory = module.getFactory();
  void* obj = nullptr;
  ASSERT_EQ(kResultOk, factory->createInstance(kClassId.id(), Iids::IComponent.id(), &obj));
  auto* component = static_cast<Vst::IComponent*>(obj);

  void* identity = nullptr;
  // The identity pointer is kept after its release purely for address comparison; the component's
  // creation reference keeps the object alive.
  ASSERT_EQ(kResultOk, component->queryInterface(Iids::FUnknown.id(), &identity));
  static_cast<FUnknown*>(identity)->release();

  const Uid* answered[] = {&Iids::FUnknown,        &Iids::IPluginBase,      &Iids::IComponent,
                           &Iids::IAudioProcessor, &Iids::IProcessContextRequirements,
                           &Iids::IEditController, &Iids::IEditController2, &Iids::IUnitInfo,
                           &Iids::IMidiMapping,    &Iids::IInfoListener};
  for (const Uid* iid : answered) {
    void* p = nullptr;
    ASSERT_EQ(kResultOk, component->queryInterface(iid->id(), &p));
    ASSERT_NE(p, nullptr);
    auto* unknown = static_cast<FUnknown*>(p);
    // Every interface leads back to the same object.
    void* back = nullptr;
    // Querying FUnknown from any interface must yield the one identity pointer, which is how the
    // test tells all the interfaces belong to a single object.
    ASSERT_EQ(kResultOk, unknown->queryInterface(Iids::FUnknown.id(), &back));
    EXPECT_EQ(identity, back);
    static_cast<FUnknown*>(back)->release();
    unknown->release();
  }

  // Each interface is its own sub-object: calls through it reach the right slots.
  void* p = nullptr;
  component->queryInterface(Iids::IProcessContextRequirements.id(), &p);
  // Calls through each queried pointer reach that interface's own methods; a wrong pointer would
  // call a different slot and give a different result.
  EXPECT_EQ(0u, static_cast<Vst::IProcessContextRequirements*>(p)->getProcessContextRequirements());
  static_cast<FUnknown*>(p)->release();
  component->queryInterface(Iids::IMidiMapping.id(), &p);
  uint32_t mapped = 0;
  EXPECT_EQ(kResultFalse, static_cast<Vst::IMidiMapping*>(p)->getMidiControllerAssignment(0, 0, 7, mapped));
  static_cast<FUnknown*>(p)->release();
  component->queryInterface(Iids::IInfoListener.id(), &p);
  EXPECT_EQ(kResultOk, static_cast<Vst::IInfoListener*>(p)->setChannelContextInfos(nullptr));
  static_cast<FUnknown*>(p)->release();
  component->queryInterface(Iids::IEditController2.id(), &p);
  EXPECT_EQ(kResultOk, static_cast<Vst::IEditController2*>(p)->setKnobMode(2));
  static_cast<FUnknown*>(p)->release();

  // A single component offers no connection point (a host would connect it to itself), nor anything unknown.
  for (const Uid* iid : {&Iids::IConnectionPoint, &Iids::IProgramListData, &Iids::IPluginFactory,
                         &Iids::IEditControllerHostEditing}) {
    // Each refused interface must write null over the seeded pointer and return kNoInterface.
    void* none = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(kNoInterface, component->queryInterface(iid->id(), &none));
    EXPECT_EQ(nullptr, none);
  }
  // Every query above released what it took, so the creation reference is the last one.
  EXPECT_EQ(0u, component->release()) << "queries leave exactly the creation reference";
  EXPECT_EQ(0u, factory->release());
}

TEST(ModuleEntryTest, EntriesAreCountedAndAnUnmatchedExitIsRefused) {
  // With enter=false no entry has run yet, so the first moduleExit has nothing to match and must
  // be refused.
  Module module(SPANWRIGHT_VST3_BUNDLE, /*enter=*/false);
  // The exported entry points are looked up by name and cast to the signatures a host calls them
  // with.
  auto bundleEntry = reinterpret_cast<bool (*)(void*)>(module.Symbol("bundleEntry"));
  auto bundleExit = reinterpret_cast<bool (*)()>(module.Symbol("bundleExit"));
  ASSERT_NE(bundleEntry, nullptr);
  ASSERT_NE(bundleExit, nullptr);
  EXPECT_FALSE(module.moduleExit());
  EXPECT_TRUE(module.moduleEntry(module.Handle()));
  EXPECT_TRUE(bundleEntry(nullptr));
  EXPECT_TRUE(bundleExit());
  EXPECT_TRUE(module.moduleExit());
  // Two entries were balanced by two exits, so a third exit is unmatched and refused.
  EXPECT_FALSE(module.moduleExit());
  // The factory does not depend on the entries having run.
  IPluginFactory* factory = module.getFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(1, factory->countClasses());
  EXPECT_EQ(0u, factory->release());
}

}  // namespace
