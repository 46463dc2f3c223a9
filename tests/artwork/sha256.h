// SHA-256 of a byte string, for checking that a committed file is the one we vouch for.
// Test-only helper; runs on the test's thread.
#pragma once

#include <string>
#include <vector>

namespace artwork_test {

// Lower-case hex digest.
std::string Sha256Hex(const std::vector<unsigned char>& data);

}  // namespace artwork_test
