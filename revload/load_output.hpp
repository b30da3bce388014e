// What the loader's file routines show while they work: its header and
// text lines, handed in by the program so that the routines stay apart
// from its screen (and tests can read what they said).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zq::revload {

struct LoadOutput {
  // Draws the header box with the title.
  std::function<void(std::string_view title)> header;
  // Prints a line in colour C(colour) of the work file; -1 keeps the colour.
  std::function<void(int colour, std::string_view text)> line;
  // Sets the colour of what follows.
  std::function<void(int colour)> colour;

  void Header(std::string_view title) const {
    if (header) header(title);
  }
  void Line(std::string_view text, int c = -1) const {
    if (line) line(c, text);
  }
  void Colour(int c) const {
    if (colour) colour(c);
  }
};

// Where the routines find their files and how they mark them.
struct LoadContext {
  // Where the revision's files lie: drive entry 1 ("C:"), and the
  // revision's subdirectory where it has one ("C:WORKCOMP\\").
  std::string programPrefix;
  std::string dataPrefix;  // drive entry 3: the revision list
  int networkKind = 0;     // setting 6 of the work record
  // The data-file attributes: shareable, and read-only on installations of kind 3.
  int DataAttributes() const { return networkKind == 3 ? 129 : 128; }
};

}  // namespace zq::revload
