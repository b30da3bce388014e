// For tests: the DOS error code an action raises, 0 when it raises none.
#pragma once

#include <string>
#include <utility>

#include "platform/dos_error.hpp"

namespace zq::platform {

template <typename F>
int CodeOf(F&& action, std::string* message = nullptr) {
  try {
    std::forward<F>(action)();
  } catch (const DosError& e) {
    if (message != nullptr) *message = e.what();
    return e.code();
  }
  return 0;
}

}  // namespace zq::platform
