// The library's error type and checked results. A host step whose result must be success is assigned to an
// AAX_CheckedResult, which traces and throws a non-zero result as AAX::Exception::ResultError. Registration
// and set-up paths only: never used on the audio thread.
#pragma once

#include <exception>
#include <string>

#include "AAX.h"

namespace AAX {
namespace Exception {

// Any error the library raises: carries a text.
class Any : public std::exception {
 public:
  explicit Any(std::string what) : mWhat(std::move(what)) {}
  const char* what() const noexcept override { return mWhat.c_str(); }
  const std::string& What() const { return mWhat; }

 private:
  std::string mWhat;
};

// An error that carries an AAX result; its text is the result's name with the code in parentheses.
class ResultError : public Any {
 public:
  explicit ResultError(AAX_Result result);
  AAX_Result Result() const { return mResult; }

 private:
  AAX_Result mResult;
};

// "AAX_ERROR_NULL_OBJECT (-20004)"
std::string ResultText(AAX_Result result);

}  // namespace Exception
}  // namespace AAX

class AAX_CheckedResult {
 public:
  AAX_CheckedResult() = default;
  AAX_CheckedResult(AAX_Result result) { Check(result); }  // NOLINT: meant to convert
  AAX_CheckedResult& operator=(AAX_Result result) {
    Check(result);
    return *this;
  }
  operator AAX_Result() const { return mResult; }

 private:
  void Check(AAX_Result result);
  AAX_Result mResult = AAX_SUCCESS;
};
