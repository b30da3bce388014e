// GLRA1: the General Liability re-rating pass, New York build.
#include "glrate/rater_pass.hpp"

int main() { return zq::glrate::RaterMainNY(); }
