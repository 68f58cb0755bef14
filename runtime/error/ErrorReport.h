// The run-time error as a value, and the one report through which it reaches the user.
//
// Inside the runtime whatever can fail returns std::expected<..., RuntimeError>;
// the operation that the program called hands the error to the context's
// ErrorReport once. The program's own code checks no results, so the report
// is where a failure ends: the text ("Internal error 02 : WSLDIAL") goes to
// standard error and, when a display is up, into a message box; then the
// process ends with exit status kErrorExitStatus. A test installs a hook
// instead, which records the error; the report then returns and the failing
// operation leaves its object in a defined failed state (a window that did
// not open, a queue get that found nothing).
//
// Memory running out is error 536 like any other, but its report must not
// need memory: ReportExhausted hands out a report made when the ErrorReport
// was, and writes its line without formatting. A report made while an earlier
// one is being shown in a message box (which may itself run out) adds
// nothing: the process ends at once, so the user is told once.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/error/ErrorNumber.h"

namespace runtime {

inline constexpr int kErrorExitStatus = 3;

struct RuntimeError {
  ErrorNumber number = ErrorNumber::None;
  std::string text;    // the message, then " : " and the module when one is given
  std::string detail;  // what exactly was wrong, for the developer; may be empty
  std::string module;  // the module named in the text; may be empty
};

// "message : module", or the message alone for an empty module.
std::string ErrorText(ErrorNumber number, std::string_view module);

RuntimeError MakeError(ErrorNumber number, std::string_view module = {}, std::string detail = {});

// Receives every report instead of the default (stderr, message box, exit).
using ErrorHook = std::function<void(const RuntimeError&)>;

// Shows a report's text to the user before the process ends; the runtime sets
// this while it has a display. Empty when there is none.
using ErrorPresenter = std::function<void(std::string_view text)>;

class ErrorReport {
 public:
  ErrorReport();

  void Report(const RuntimeError& error);
  // Error 536 for memory that ran out (std::bad_alloc): allocates nothing
  // itself, though a hook may.
  void ReportExhausted();
  void Report(ErrorNumber number, std::string_view module = {}, std::string detail = {}) {
    Report(MakeError(number, module, std::move(detail)));
  }

  // Installs a hook and returns the one it replaces.
  ErrorHook ExchangeHook(ErrorHook hook);
  void SetPresenter(ErrorPresenter presenter) { presenter_ = std::move(presenter); }

 private:
  // Shows the text (when a presenter is set), then ends the process.
  [[noreturn]] void Present(std::string_view text);

  ErrorHook hook_;
  ErrorPresenter presenter_;
  RuntimeError exhausted_;  // made up front: when it is needed, memory is not to be had
  bool presenting_ = false;
};

class ScopedErrorHook {
 public:
  ScopedErrorHook(ErrorReport& report, ErrorHook hook);
  ~ScopedErrorHook();
  ScopedErrorHook(const ScopedErrorHook&) = delete;
  ScopedErrorHook& operator=(const ScopedErrorHook&) = delete;

 private:
  ErrorReport& report_;
  ErrorHook previous_;
};

}  // namespace runtime
