// The number of the step the pass is in, for the error screen. The runtime
// kept one such register per program: each numbered step sets it as it
// starts, and a step called from another gives the caller's number back
// when it returns, so that an error shows the nearest numbered step at or
// before the failing statement in the order the steps are laid out.
#pragma once

namespace zq::glrate {

// Sets the step number (one register per thread).
void MarkStep(int number);
int CurrentStep();

// A numbered step called from another: marks its number for its length
// and gives the caller's back when it returns normally. When it ends by an
// error the number stays, for the handler to show.
class StepScope {
 public:
  explicit StepScope(int number);
  ~StepScope();
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  int callerStep_;
  int pendingErrors_;
};

}  // namespace zq::glrate
