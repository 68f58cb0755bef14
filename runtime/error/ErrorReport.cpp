// The run-time error report: texts, the test hook and the default report.
#include "runtime/error/ErrorReport.h"

#include <cstdio>
#include <cstdlib>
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

void ErrorReport::Report(const RuntimeError& error) {
  if (hook_) {
    hook_(error);
    return;
  }
  std::fprintf(stderr, "Run-time error %d: %s\n", static_cast<int>(error.number), error.text.c_str());
  if (!error.detail.empty()) std::fprintf(stderr, "  %s\n", error.detail.c_str());
  std::fflush(stderr);
  if (presenter_) {
    // The presenter runs a modal box; a failure inside it must not recurse.
    ErrorPresenter presenter = std::exchange(presenter_, nullptr);
    presenter(error.text);
  }
  std::exit(kErrorExitStatus);
}

ErrorHook ErrorReport::ExchangeHook(ErrorHook hook) { return std::exchange(hook_, std::move(hook)); }

ScopedErrorHook::ScopedErrorHook(ErrorReport& report, ErrorHook hook)
    : report_(report), previous_(report.ExchangeHook(std::move(hook))) {}

ScopedErrorHook::~ScopedErrorHook() { report_.ExchangeHook(std::move(previous_)); }

}  // namespace runtime
