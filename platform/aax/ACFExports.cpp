// The module's exported entry points, the only symbols a host sees. Called on the host's loading thread.
#include "AAX_Host.h"
#include "AAX_Library.h"

#define ACF_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Version of the library interface this module was built against: 2.8.0.
constexpr uint64_t kSDKVersion = (uint64_t{2} << 48) | (uint64_t{8} << 32);
}  // namespace

ACF_EXPORT int32_t ACFRegisterPlugin(const AAX_HostInterface* host, void** outPluginDefinition) {
  // The description reaches the host through its table during the call; there is no definition object.
  if (outPluginDefinition) *outPluginDefinition = nullptr;
  return AAXRegisterPlugin(host);
}

ACF_EXPORT int32_t ACFRegisterComponent(const AAX_HostInterface* host, uint32_t index, void** outComponentDefinition) {
  // Components are described inside the effect during ACFRegisterPlugin; none is registered on its own.
  (void)host;
  (void)index;
  if (outComponentDefinition) *outComponentDefinition = nullptr;
  return AAX_ERROR_UNIMPLEMENTED;
}

ACF_EXPORT int32_t ACFGetClassFactory(const AAX_HostInterface* host, const void* classID, const void* interfaceID,
                                      void** outFactory) {
  // Instances are made through the creation procedures handed over at registration.
  (void)host;
  (void)classID;
  (void)interfaceID;
  if (outFactory) *outFactory = nullptr;
  return AAX_ERROR_UNIMPLEMENTED;
}

ACF_EXPORT int32_t ACFCanUnloadNow(const AAX_HostInterface* host) {
  (void)host;
  return AAX::LiveObjects() == 0 ? 0 : 1;
}

ACF_EXPORT int32_t ACFStartup(const AAX_HostInterface* host) {
  // Keeps the host's services (trace, assertion reports) until shutdown; the table must outlive it.
  AAX::SetHostServices(host);
  return AAX_SUCCESS;
}

ACF_EXPORT int32_t ACFShutdown(const AAX_HostInterface* host) {
  (void)host;
  AAX::SetHostServices(nullptr);
  return AAX_SUCCESS;
}

ACF_EXPORT int32_t ACFGetSDKVersion(uint64_t* outVersion) {
  if (!outVersion) return AAX_ERROR_NULL_ARGUMENT;
  *outVersion = kSDKVersion;
  return AAX_SUCCESS;
}
