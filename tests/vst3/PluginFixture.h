// The fixtures the VST3 host tests start from: the bundle loaded with its factory held, and one instance made
// from it as a host makes it. Tests derive from them and add what they drive; one thread unless a test says
// otherwise.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "TestHost.h"

namespace testhost {

class BundleTest : public ::testing::Test {
 public:
  void SetUp() override { factory = module.getFactory(); }
  void TearDown() override {
    if (factory) factory->release();
    factory = nullptr;
  }

  Module module{SPANWRIGHT_VST3_BUNDLE};
  IPluginFactory* factory = nullptr;
};

class InstanceTest : public BundleTest {
 public:
  void SetUp() override {
    BundleTest::SetUp();
    plug = std::make_unique<Instance>(factory, kClassId);
  }
  void TearDown() override {
    plug.reset();
    BundleTest::TearDown();
  }

  std::unique_ptr<Instance> plug;
};

}  // namespace testhost
