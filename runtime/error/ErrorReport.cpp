// The run-time error report: texts, the test hook and the default report.
#include "runtime/error/ErrorReport.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

namespace runtime {

std::string_view ErrorMessage(ErrorNumber number) {
  switch (number) {
    case ErrorNumber::None: return "No error";
    case ErrorNumber::EntryNotFound: return "Entry Not Found";
    case ErrorNumber::InvalidFieldTypeDescriptor: return "Invalid Field Type Descriptor";
    case ErrorNumber::VariableListExhausted: return "Internal error 01";
    case ErrorNumber::WindowRecordNotFound: return "Internal error 02";
    case ErrorNumber::InvalidWindowDefinition: return "Invalid window definition";
    case ErrorNumber::WindowAlreadyOpen: return "Window is already open";
    case ErrorNumber::SystemResourcesExceeded: return "System resources exceeded";
    case ErrorNumber::InvalidReference: return "Invalid reference";
    case ErrorNumber::InvalidTypeDescriptor: return "Invalid type descriptor";
    case ErrorNumber::InvalidQueue: return "Invalid queue";
    case ErrorNumber::NoRuntime: return "The runtime is not running";
  }
  return "Unknown error";
}

std::string ErrorText(ErrorNumber number, std::string_view module) {
  std::string text(ErrorMessage(number));
  if (!module.empty()) {
    text += " : ";
    text += module;
  }
  return text;
}

RuntimeError MakeError(ErrorNumber number, std::string_view module, std::string detail) {
  return RuntimeError{number, ErrorText(number, module), std::move(detail), std::string(module)};
}

namespace {

// The line ReportExhausted writes, the same as Report would write for error 536.
constexpr char kExhaustedLine[] = "Run-time error 536: System resources exceeded\n";

}  // namespace

ErrorReport::ErrorReport() : exhausted_(MakeError(ErrorNumber::SystemResourcesExceeded)) {}

void ErrorReport::Report(const RuntimeError& error) {
  if (hook_) {
    hook_(error);
    return;
  }
  // A failure while the box of an earlier report is up has been told already.
  if (presenting_) std::exit(kErrorExitStatus);
  std::fprintf(stderr, "Run-time error %d: %s\n", static_cast<int>(error.number), error.text.c_str());
  if (!error.detail.empty()) std::fprintf(stderr, "  %s\n", error.detail.c_str());
  std::fflush(stderr);
  Present(error.text);
}

void ErrorReport::ReportExhausted() {
  if (hook_) {
    hook_(exhausted_);
    return;
  }
  if (presenting_) std::exit(kErrorExitStatus);
  // Standard error is unbuffered: this formats nothing and allocates nothing.
  std::fputs(kExhaustedLine, stderr);
  std::fflush(stderr);
  Present(exhausted_.text);
}

void ErrorReport::Present(std::string_view text) {
  if (presenter_) {
    // The presenter runs a modal box, which needs memory of its own; when it
    // cannot have it the line on standard error is the whole report.
    presenting_ = true;
    try {
      presenter_(text);
    } catch (const std::bad_alloc&) {
    }
  }
  std::exit(kErrorExitStatus);
}

ErrorHook ErrorReport::ExchangeHook(ErrorHook hook) { return std::exchange(hook_, std::move(hook)); }

ScopedErrorHook::ScopedErrorHook(ErrorReport& report, ErrorHook hook)
    : report_(report), previous_(report.ExchangeHook(std::move(hook))) {}

ScopedErrorHook::~ScopedErrorHook() { report_.ExchangeHook(std::move(previous_)); }

}  // namespace runtime
