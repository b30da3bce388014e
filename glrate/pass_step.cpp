/*
 * Keeps one step number per thread, which nested scopes set and restore.
 */
#include "glrate/pass_step.hpp"

#include <exception>

namespace zq::glrate {
namespace {

thread_local int currentStep = 0;

}  // namespace

void MarkStep(int number) { currentStep = number; }

int CurrentStep() { return currentStep; }

StepScope::StepScope(int number)
    : callerStep_(currentStep), pendingErrors_(std::uncaught_exceptions()) {
  currentStep = number;
}

StepScope::~StepScope() {
  // A count above the one at construction means an exception is unwinding this scope.
  if (std::uncaught_exceptions() == pendingErrors_) currentStep = callerStep_;
}

}  // namespace zq::glrate
