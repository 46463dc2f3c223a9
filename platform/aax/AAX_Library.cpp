// Library services: result texts, checked results, trace and assertion reports, the module handle, the live
// object count and the registration routine. Registration and start-up run on the host's calling thread; the
// live count is atomic because instances may be made and released on any thread.
#include "AAX_Library.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "AAX_Exception.h"
#include "AAX_HostCollection.h"

namespace {

// The host services Trace and ReportAssertionFailure read. While this is null, both do nothing.
std::atomic<const AAX_HostInterface*> gHostServices{nullptr};
std::atomic<void*> gModuleHandle{nullptr};
// Counts live objects only; nothing else is ordered by it, which is why the operations below use
// relaxed ordering.
std::atomic<int> gLiveObjects{0};

// Load-time entry: remember where this module lives so the editor can read resources out of it later.
__attribute__((constructor)) void StoreModuleHandle() {
  Dl_info info{};
  // dladdr on the address of a function inside this module yields dli_fbase, the base address the
  // module was loaded at. If dladdr fails, the handle stays null.
  if (dladdr(reinterpret_cast<void*>(&StoreModuleHandle), &info) != 0)
    gModuleHandle.store(info.dli_fbase, std::memory_order_release);
}

}  // namespace

const char* AAX_ResultName(AAX_Result result) {
  switch (result) {
    case AAX_SUCCESS: return "AAX_SUCCESS";
    case AAX_ERROR_INVALID_PARAMETER_ID: return "AAX_ERROR_INVALID_PARAMETER_ID";
    case AAX_ERROR_NULL_OBJECT: return "AAX_ERROR_NULL_OBJECT";
    case AAX_ERROR_INVALID_CHUNK_ID: return "AAX_ERROR_INVALID_CHUNK_ID";
    case AAX_ERROR_INCORRECT_CHUNK_SIZE: return "AAX_ERROR_INCORRECT_CHUNK_SIZE";
    case AAX_ERROR_UNIMPLEMENTED: return "AAX_ERROR_UNIMPLEMENTED";
    case AAX_ERROR_INVALID_PARAMETER_INDEX: return "AAX_ERROR_INVALID_PARAMETER_INDEX";
    case AAX_ERROR_NOT_INITIALIZED: return "AAX_ERROR_NOT_INITIALIZED";
    case AAX_ERROR_INVALID_FIELD_INDEX: return "AAX_ERROR_INVALID_FIELD_INDEX";
    case AAX_ERROR_MALFORMED_CHUNK: return "AAX_ERROR_MALFORMED_CHUNK";
    case AAX_ERROR_UNKNOWN_EXCEPTION: return "AAX_ERROR_UNKNOWN_EXCEPTION";
    case AAX_ERROR_NULL_ARGUMENT: return "AAX_ERROR_NULL_ARGUMENT";
    case AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW: return "AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW";
    // Values that are not listed here get a placeholder name instead of an empty or null text.
    default: return "<unknown result>";
  }
}

namespace AAX {
namespace Exception {

std::string ResultText(AAX_Result result) {
  // Gives the name followed by the number in parentheses, so an unlisted value still shows its
  // number next to "<unknown result>".
  return std::string(AAX_ResultName(result)) + " (" + std::to_string(result) + ")";
}

ResultError::ResultError(AAX_Result result) : Any(ResultText(result)), mResult(result) {}

}  // namespace Exception

void Trace(int32_t priority, const char* format, ...) {
  const AAX_HostInterface* host = gHostServices.load(std::memory_order_acquire);
  if (!host || !host->Trace) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  // vsnprintf always null-terminates, so longer messages are cut to 1023 characters and never
  // overrun the buffer.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  host->Trace(host->context, priority, line);
}

const AAX_HostInterface* HostServices() { return gHostServices.load(std::memory_order_acquire); }

void SetHostServices(const AAX_HostInterface* host) { gHostServices.store(host, std::memory_order_release); }

ScopedHostServices::ScopedHostServices(const AAX_HostInterface* host)
    : mPrevious(gHostServices.exchange(host, std::memory_order_acq_rel)) {}

ScopedHostServices::~ScopedHostServices() { gHostServices.store(mPrevious, std::memory_order_release); }

AAX_Result ResultOfCurrentException(const char* entry) noexcept {
  AAX_Result result = AAX_ERROR_UNKNOWN_EXCEPTION;
  const char* text = "unknown";
  try {
    // Rethrowing the active exception is how its type is found. With no exception being handled,
    // this would call std::terminate.
    throw;
  } catch (const Exception::ResultError& e) {
    // ResultError is tried first, so the result it carries wins over the generic
    // AAX_ERROR_UNKNOWN_EXCEPTION.
    result = e.Result();
    text = e.what();
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  // The trace is the host's own entry: whatever it does, the result still goes back.
  try {
    Trace(kTracePriorityHigh, "%s exception caught: %s", entry, text);
  } catch (...) {
  }
  return result;
}

void* ModuleHandle() { return gModuleHandle.load(std::memory_order_acquire); }

void AddLiveObject() { gLiveObjects.fetch_add(1, std::memory_order_relaxed); }
void RemoveLiveObject() { gLiveObjects.fetch_sub(1, std::memory_order_relaxed); }
int LiveObjects() { return gLiveObjects.load(std::memory_order_relaxed); }

}  // namespace AAX

void AAX_CheckedResult::Check(AAX_Result result) {
  // The result is stored before any throw, so even a failed check leaves its code in the object.
  mResult = result;
  if (result == AAX_SUCCESS) return;
  const AAX::Exception::ResultError error(result);
  // The trace happens here, before the throw, so the host sees the failure even if the catching
  // code reports nothing.
  AAX::Trace(AAX::kTracePriorityHigh, "AAX_CheckedResult - throwing %s", error.what());
  throw error;
}

void ReportAssertionFailure(const char* file, int32_t line, const char* expression, int32_t flags) {
  const AAX_HostInterface* host = gHostServices.load(std::memory_order_acquire);
  if (host && host->AssertionFailure) host->AssertionFailure(host->context, file, line, expression, flags);
}

AAX_Result AAXRegisterPlugin(const AAX_HostInterface* host) {
  // With a null host, the current services are kept so traces still reach the host. The collection
  // below still gets the null host, though, so every description call fails with
  // AAX_ERROR_NULL_OBJECT.
  AAX::ScopedHostServices services(host ? host : AAX::HostServices());
  AAX_Result result = AAX_SUCCESS;
  try {
    // The collection and all its descriptors are destroyed on leaving this block, before any
    // handler runs.
    AAX_CHostCollection collection(host);
    AAX_CheckedResult checked;
    checked = DescribeEffects(&collection);
  } catch (const AAX::Exception::ResultError& e) {
    result = e.Result();
    AAX::Trace(AAX::kTracePriorityHigh, "AAXRegisterPlugin exception caught: %s", e.what());
  } catch (const std::exception& e) {
    result = AAX_ERROR_UNKNOWN_EXCEPTION;
    AAX::Trace(AAX::kTracePriorityHigh, "AAXRegisterPlugin exception caught: %s", e.what());
  } catch (...) {
    result = AAX_ERROR_UNKNOWN_EXCEPTION;
    AAX::Trace(AAX::kTracePriorityHigh, "AAXRegisterPlugin exception caught: unknown");
  }
  // The result is AAX_SUCCESS unless one of the handlers above replaced it.
  return result;
}
