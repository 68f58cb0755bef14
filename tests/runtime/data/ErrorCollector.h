// A test fixture part: a fresh runtime whose run-time error reports are recorded instead of ending the process.
#pragma once

#include <vector>

#include "tests/support/HeadlessRuntime.h"

namespace runtime::test {

class ErrorCollector {
 public:
  std::vector<ErrorNumber> Take() {
    std::vector<ErrorNumber> numbers;
    for (const RuntimeError& error : runtime_.Errors()) numbers.push_back(error.number);
    runtime_.ClearErrors();
    return numbers;
  }

 private:
  testing_support::HeadlessRuntime runtime_{{}};
};

}  // namespace runtime::test
