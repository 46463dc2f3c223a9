// Library services for the plug-in and the framework: the host's trace and assertion reports, the module's
// own handle, the count of live instances, and the registration routine behind ACFRegisterPlugin.
// Host services are set on the registering / start-up thread; the module handle once at load time.
#pragma once

#include "AAX.h"
#include "AAX_Host.h"

class AAX_ICollection;

// The effect description the plug-in supplies; AAXRegisterPlugin calls it once per registration.
AAX_Result DescribeEffects(AAX_ICollection* collection);

// Wraps the host's table in a collection, calls DescribeEffects and returns its result; exceptions become
// results with a trace line.
AAX_Result AAXRegisterPlugin(const AAX_HostInterface* host);

// Hands a failed check to the host when the library holds its services; otherwise does nothing. Never alters
// the caller's flow.
void ReportAssertionFailure(const char* file, int32_t line, const char* expression, int32_t flags);

namespace AAX {

// Writes one line to the host's trace when the library holds its services ("%s" style formats).
void Trace(int32_t priority, const char* format, ...) __attribute__((format(printf, 2, 3)));
constexpr int32_t kTracePriorityHigh = 2;
constexpr int32_t kTracePriorityNormal = 1;

// The host services the library currently holds (start-up or an ongoing registration), or null.
const AAX_HostInterface* HostServices();

// Keeps the host's services from start-up to shutdown (null forgets them).
void SetHostServices(const AAX_HostInterface* host);

// Sets the services for the lifetime of the object, restoring the previous ones afterwards.
class ScopedHostServices {
 public:
  explicit ScopedHostServices(const AAX_HostInterface* host);
  ~ScopedHostServices();
  ScopedHostServices(const ScopedHostServices&) = delete;
  ScopedHostServices& operator=(const ScopedHostServices&) = delete;

 private:
  const AAX_HostInterface* mPrevious;
};

// What an entry the host called returns for the exception being handled, so that none crosses into the host:
// the AAX result the exception carries, else AAX_ERROR_UNKNOWN_EXCEPTION, with a trace line naming the entry
// ("<entry> exception caught: <text>"). Call only from inside a handler. Never throws.
AAX_Result ResultOfCurrentException(const char* entry) noexcept;

// The module's own handle (the load address of the library), stored by its load-time entry.
void* ModuleHandle();

// Live objects made through the creation procedures; the module may be unloaded only when none are left.
void AddLiveObject();
void RemoveLiveObject();
int LiveObjects();

}  // namespace AAX
